#include "common/Views/AboutInfo.h"

#include "core/diagnostics/ProgramInfo.h"
#include "core/http/AddressParts.h"
#include "core/paths/WrenholdLinks.h"

#include <string>

namespace wrenhold::desktop {

QString AboutInfo::Version() {
    return QString::fromStdString(core::diagnostics::CurrentProgram().Version);
}

QString AboutInfo::Website() {
    return QString::fromUtf8(core::WrenholdLinks::WebSite);
}

QString AboutInfo::WebDomain() {
    const auto parts = core::http::PartsOf(core::WrenholdLinks::WebSite);
    return QString::fromStdString(parts ? parts->Host : std::string());
}

QString AboutInfo::Mailbox() {
    return QString::fromUtf8(core::WrenholdLinks::SupportMailbox);
}

QString AboutInfo::mailLink(const QString& subject) const {
    return QString::fromStdString(core::WrenholdLinks::SupportMail(subject.toStdString()));
}

}  // namespace wrenhold::desktop
