#include "app/Views/ProjectWindowModel.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

namespace wrenhold::desktop {
namespace {

struct KindChoice {
    const char* Text;
    const char* Word;
    const char* AddressLabel;
    const char* AddressExample;
};

// The kind list, by position.
constexpr std::array<KindChoice, 5> Choices{{
    {"A web page: its status code and how long it takes", "url", "Address", "Such as https://shop.example.com/"},
    {"A host that answers a ping", "ping", "Host", "Such as web01 or 10.0.0.5"},
    {"A certificate on a host, port 443, for the day it expires", "certificate", "Host", "Such as mail.example.com"},
    {"A domain, for the day it expires", "domain", "Domain", "Such as example.com"},
    {"A DNS name that must resolve", "dns", "Name", "Such as www.example.com"},
}};

const KindChoice& Chosen(int position) {
    return Choices[static_cast<std::size_t>(std::clamp(position, 0, static_cast<int>(Choices.size()) - 1))];
}

const QString NoProject = QStringLiteral("Type the project's name and what to watch.");

}  // namespace

ProjectWindowModel::ProjectWindowModel(QObject* parent)
    : CheckedWindowModel(NoProject, parent),
      addressLabel_(QString::fromUtf8(Chosen(kind_).AddressLabel)),
      addressExample_(QString::fromUtf8(Chosen(kind_).AddressExample)) {}

ProjectWindowModel::ProjectWindowModel(IOndrelWindows::ProjectValidator validator, QObject* parent)
    : ProjectWindowModel(parent) {
    validator_ = std::move(validator);
    SetKind(0);
}

QStringList ProjectWindowModel::Kinds() {
    QStringList texts;
    for (const KindChoice& choice : Choices) texts.append(QString::fromUtf8(choice.Text));
    return texts;
}

void ProjectWindowModel::SetKind(int position) {
    SetProperty(kind_, position, &ProjectWindowModel::kindChanged);
    SetProperty(addressLabel_, QString::fromUtf8(Chosen(kind_).AddressLabel), &ProjectWindowModel::addressLabelChanged);
    SetProperty(addressExample_, QString::fromUtf8(Chosen(kind_).AddressExample),
                &ProjectWindowModel::addressExampleChanged);
}

bool ProjectWindowModel::accept(const QString& project, const QString& name, const QString& address,
                                const QString& group, bool withStore) {
    const ProjectFields fields{.Project = project.toStdString(),
                               .Monitor = MonitorFields{.Name = name.toStdString(),
                                                        .Kind = Chosen(kind_).Word,
                                                        .Address = address.toStdString(),
                                                        .Group = group.toStdString()},
                               .WithStore = withStore};
    return Check(validator_, fields, answer_);
}

}  // namespace wrenhold::desktop
