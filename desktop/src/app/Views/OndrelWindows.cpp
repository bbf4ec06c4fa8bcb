#include "app/Views/OndrelWindows.h"

#include "app/Views/FilePickerModel.h"
#include "app/Views/IncidentWindowModel.h"
#include "app/Views/PasswordWindowModel.h"
#include "app/Views/ProjectWindowModel.h"
#include "app/Views/SecretWindowModel.h"
#include "app/Views/ServerWindowModel.h"
#include "common/Clipboard/ClipboardWriter.h"
#include "common/ViewModels/ServiceViewModel.h"
#include "common/Views/ModalWindow.h"

#include <QCoro/QCoroSignal>
#include <QDesktopServices>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QUrl>
#include <QVariant>

#include <memory>
#include <stdexcept>
#include <system_error>
#include <type_traits>
#include <utility>

namespace wrenhold::desktop {
namespace {

// The folder, or the nearest one above it, that is there; none when not even the root is (a relative
// path with no such folder).
std::optional<std::filesystem::path> NearestFolder(std::filesystem::path folder) {
    for (;;) {
        std::error_code unreadable;
        if (std::filesystem::is_directory(folder, unreadable)) return folder;
        if (!folder.has_relative_path()) return std::nullopt;
        folder = folder.parent_path();
    }
}

QUrl ViewUrl(const char* file) {
    return QUrl(QStringLiteral("qrc:/Wrenhold/Desktop/Views/") + QString::fromLatin1(file));
}

// Shows the form of `file` over `owner` with a new model made of the arguments as its view model,
// and gives the model's answer once the form has closed. The closed window is deleted from the
// event loop; the model goes the same way after it, so that the window never sees its model gone.
template <typename Model, typename... Arguments>
QCoro::Task<std::decay_t<decltype(std::declval<const Model&>().Answer())>> AskAsync(QQmlEngine& engine,
                                                                                   QWindow& owner, const char* file,
                                                                                   Arguments... arguments) {
    const std::unique_ptr<Model, DeleteLater> model(std::make_unique<Model>(std::move(arguments)...).release());
    {
        const WindowPointer window = ModalWindow::Make(
            engine, ViewUrl(file), {{QStringLiteral("viewModel"), QVariant::fromValue(model.get())}});
        co_await ModalWindow::ShowAsync(*window, owner);
    }
    co_return model->Answer();
}

}  // namespace

OndrelWindows::OndrelWindows(QQmlEngine& engine, OwnerFunction owner, std::filesystem::path projectsFolder)
    : engine_(engine), owner_(std::move(owner)), projectsFolder_(std::move(projectsFolder)) {}

QCoro::Task<std::optional<SqlPasswordAnswer>> OndrelWindows::AskPasswordAsync(std::string server,
                                                                              std::string userName,
                                                                              std::optional<std::string> reason) {
    QWindow* owner = owner_();
    if (owner == nullptr) co_return std::nullopt;
    co_return co_await AskAsync<PasswordWindowModel>(engine_, *owner, "PasswordWindow.qml", std::move(server),
                                                     std::move(userName), std::move(reason));
}

QCoro::Task<std::optional<monitor::WatchedServer>> OndrelWindows::AskStoreAsync(std::string heading,
                                                                                StoreValidator validator) {
    QWindow* owner = owner_();
    if (owner == nullptr) co_return std::nullopt;
    co_return co_await AskAsync<ServerWindowModel>(engine_, *owner, "ServerWindow.qml", std::move(heading),
                                                   std::move(validator));
}

QCoro::Task<std::optional<NewProject>> OndrelWindows::AskProjectAsync(ProjectValidator validator) {
    QWindow* owner = owner_();
    if (owner == nullptr) co_return std::nullopt;
    co_return co_await AskAsync<ProjectWindowModel>(engine_, *owner, "ProjectWindow.qml", std::move(validator));
}

QCoro::Task<std::optional<std::string>> OndrelWindows::AskSecretAsync(std::string heading, std::string prompt,
                                                                      SecretCheck check) {
    QWindow* owner = owner_();
    if (owner == nullptr) co_return std::nullopt;
    co_return co_await AskAsync<SecretWindowModel>(engine_, *owner, "SecretWindow.qml", std::move(heading),
                                                   std::move(prompt), std::move(check));
}

QCoro::Task<std::optional<IncidentNote>> OndrelWindows::AskIncidentNoteAsync(std::string heading, std::string detail,
                                                                              bool newIncident,
                                                                              ondrel::IncidentState state,
                                                                              bool offerResolved,
                                                                              IncidentSave save) {
    QWindow* owner = owner_();
    if (owner == nullptr) co_return std::nullopt;
    co_return co_await AskAsync<IncidentWindowModel>(engine_, *owner, "IncidentWindow.qml", std::move(heading),
                                                     std::move(detail), newIncident, state, offerResolved,
                                                     std::move(save));
}

QCoro::Task<std::optional<std::string>> OndrelWindows::PickProjectAsync() {
    return PickFileAsync(QStringLiteral("Choose an Ondrel project file"),
                         {QStringLiteral("Ondrel project (*.ondrel.json)"), QStringLiteral("JSON (*.json)")},
                         projectsFolder_);
}

QCoro::Task<std::optional<std::string>> OndrelWindows::PickKeyFileAsync() {
    return PickFileAsync(QStringLiteral("Choose the private key file, such as id_ed25519 in your .ssh folder"), {},
                         std::nullopt);
}

QCoro::Task<> OndrelWindows::OpenFileAsync(std::string path) {
    if (owner_() == nullptr) co_return;
    // The system's answer does not matter to the callers: a file it cannot open is theirs to notice.
    (void)QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

QCoro::Task<> OndrelWindows::ShowServiceAsync(ServiceViewModel& service) {
    QWindow* owner = owner_();
    if (owner == nullptr) co_return;
    service.SetCopy([](const std::string& text) { ClipboardWriter::SetText(text); });
    const WindowPointer window =
        ModalWindow::Make(engine_, QUrl(QStringLiteral("qrc:/Wrenhold/Common/Views/ServiceWindow.qml")),
                          {{QStringLiteral("model"), QVariant::fromValue(&service)}});
    co_await ModalWindow::ShowAsync(*window, *owner);
}

QCoro::Task<std::optional<std::string>> OndrelWindows::PickFileAsync(QString title, QStringList nameFilters,
                                                                     std::optional<std::filesystem::path> startFolder) {
    QWindow* owner = owner_();
    if (owner == nullptr) co_return std::nullopt;

    FilePickerModel model;
    QVariantMap properties{{QStringLiteral("viewModel"), QVariant::fromValue(&model)},
                           {QStringLiteral("title"), title},
                           {QStringLiteral("nameFilters"), nameFilters},
                           {QStringLiteral("parentWindow"), QVariant::fromValue(owner)}};
    if (startFolder) {
        if (const std::optional<std::filesystem::path> there = NearestFolder(*startFolder)) {
            properties.insert(QStringLiteral("currentFolder"),
                              QUrl::fromLocalFile(QString::fromStdString(there->string())));
        }
    }
    QQmlComponent component(&engine_, ViewUrl("FilePicker.qml"));
    QObject* made = component.createWithInitialProperties(properties);
    if (made == nullptr) {
        throw std::logic_error("The file picker could not be made: " + component.errorString().toStdString());
    }
    // The picker belongs to its owner window, and goes when the owner goes: that ends the pick.
    made->setParent(owner);
    const QPointer<QObject> picker(made);
    QObject::connect(picker, &QObject::destroyed, &model, &FilePickerModel::cancel);
    const auto dropPicker = qScopeGuard([&picker] {
        if (picker) picker->deleteLater();
    });

    QMetaObject::invokeMethod(picker, "open");
    // A system picker may have run to its end inside open(); otherwise one that is not up never ends.
    if (!model.IsFinished()) {
        if (!picker->property("visible").toBool()) {
            throw std::logic_error("The file picker could not be shown over the window it belongs to.");
        }
        co_await qCoro(&model, &FilePickerModel::finished);
    }
    co_return model.Answer();
}

}  // namespace wrenhold::desktop
