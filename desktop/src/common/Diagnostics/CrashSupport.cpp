#include "common/Diagnostics/CrashSupport.h"

#include "common/Diagnostics/CrashReport.h"
#include "core/paths/WrenholdLinks.h"

#include <QClipboard>
#include <QGuiApplication>

namespace wrenhold::desktop {

QString CrashSupport::Mailbox() {
    return QString::fromUtf8(core::WrenholdLinks::SupportMailbox);
}

QString CrashSupport::Version() {
    return QString::fromStdString(CrashReport::Version());
}

QString CrashSupport::mailLink(const QString& subject) const {
    return QString::fromStdString(core::WrenholdLinks::SupportMail(subject.toStdString()));
}

void CrashSupport::copy(const QString& text) const {
    QGuiApplication::clipboard()->setText(text);
}

}  // namespace wrenhold::desktop
