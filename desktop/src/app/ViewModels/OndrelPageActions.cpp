// The assistant actions that work through the monitor page on show, as the page's own buttons do:
// check_monitor, read_history and read_host. Each runs the page's command and waits for it; the page
// is the one on show when the call started, guarded against going away meanwhile.
#include "app/ViewModels/MonitorViewModel.h"
#include "app/ViewModels/OndrelActions.h"
#include "common/Commands/AsyncCommand.h"

namespace wrenhold::desktop {

namespace {

QString Words(const std::string& text) { return QString::fromStdString(text); }

// The answer when the page went (its project was read again or closed) while its command ran.
QString PageGone(const QString& name, const char* what) {
    return QStringLiteral("The page of ") + name + QStringLiteral(" closed while ") + QString::fromLatin1(what) +
           QStringLiteral(", so nothing came back. Use select_monitor to show it again.");
}

// The answer instead of a read that would open the password dialog: actions never ask the user.
QString PasswordNeeded(const SqlLogin& login) {
    return Words("Not read: the history store needs the password of the SQL login " + login.UserName + " on " +
                 login.Server +
                 ", and actions never ask for passwords. Ask the user to choose Refresh from the history store "
                 "(Shift+F5) or the page's Read again, give it there, then try again.");
}

// The page's error line, else its message; null when it shows neither.
QString ErrorOrMessage(const MonitorViewModel& page) {
    if (!page.Error().isEmpty()) return page.Error();
    if (!page.Message().isEmpty()) return page.Message();
    return {};
}

QString Lines(const QStringList& lines) { return lines.join(u'\n'); }

// check_monitor's answer once the check ended: the check it added to the page with its details, or
// why there is none (`before` is the page's latest row before the check).
QString CheckAnswer(MonitorViewModel& page, const CheckRowViewModel* before) {
    const CheckRowViewModel* latest = page.Latest();
    if (latest != nullptr && latest->Here() && latest != before) {
        QStringList lines{OndrelActions::CheckLine(*latest)};
        for (const DetailRowViewModel& detail : latest->Details()) lines.append(OndrelActions::DetailLine(detail));
        return OndrelActions::Cut(Lines(lines));
    }
    const QString why = ErrorOrMessage(page);
    return QStringLiteral("Not checked: ") + (why.isEmpty() ? QStringLiteral("nothing came back") : why);
}

// read_history's answer from the checks the page holds: the newest `count`.
QString HistoryAnswer(MonitorViewModel& page, std::int32_t count) {
    const ObjectListModel& checks = *page.Checks();
    if (checks.empty()) {
        return page.HasStore()
                   ? page.Name() + QStringLiteral(" has no checks in the history store over the hours chosen.")
                   : page.Name() + QStringLiteral(" has not been checked here yet, and the project has no history "
                                                  "store to keep checks.");
    }
    QStringList lines;
    if (!page.HasStore()) {
        lines.append(QStringLiteral("The project has no history store, so these are the checks run here."));
    }
    for (int i = 0; i < checks.count() && i < count; ++i) {
        lines.append(OndrelActions::CheckLine(*static_cast<const CheckRowViewModel*>(checks.at(i))));
    }
    return OndrelActions::Cut(Lines(lines));
}

}  // namespace

QCoro::Task<QString> OndrelActions::CheckAsync(QPointer<MonitorViewModel> page) {
    MonitorViewModel* shown = page.data();
    if (shown == nullptr) co_return PageGone(QStringLiteral("the monitor"), "it was checked");
    const QString name = shown->Name();
    AsyncCommand* check = shown->CheckNowCommand();
    if (!check->canExecute()) {
        co_return QStringLiteral("Not checked: ") + name + QStringLiteral(" is busy. Wait for it first.");
    }
    // The latest row before the check: only a row the check adds is what it found.
    const QPointer<CheckRowViewModel> before = shown->Latest();
    co_await check->ExecuteAsync();
    shown = page.data();
    if (shown == nullptr) co_return PageGone(name, "it was checked");
    co_return CheckAnswer(*shown, before.data());
}

QCoro::Task<QString> OndrelActions::HistoryAsync(QPointer<MonitorViewModel> page, std::int32_t count) {
    MonitorViewModel* shown = page.data();
    if (shown == nullptr) co_return PageGone(QStringLiteral("the monitor"), "its history was read");
    const QString name = shown->Name();
    AsyncCommand* read = shown->ReadHistoryCommand();
    if (shown->HasStore() && read->canExecute()) {
        if (const std::optional<SqlLogin> login = shown->StorePasswordToAsk()) co_return PasswordNeeded(*login);
        co_await read->ExecuteAsync();
        shown = page.data();
        if (shown == nullptr) co_return PageGone(name, "its history was read");
        if (!shown->Error().isEmpty()) co_return QStringLiteral("Could not read the history: ") + shown->Error();
    }
    co_return HistoryAnswer(*shown, count);
}

QCoro::Task<QString> OndrelActions::HostAsync(QPointer<MonitorViewModel> page) {
    MonitorViewModel* shown = page.data();
    if (shown == nullptr) co_return PageGone(QStringLiteral("the monitor"), "its reports were read");
    const QString name = shown->Name();
    if (!shown->IsHost()) {
        co_return name + QStringLiteral(" is a ") + shown->Kind() +
            QStringLiteral(" monitor, not a host, so it has no reports. Use read_monitor or read_history.");
    }
    if (!shown->HasStore()) {
        co_return name + QStringLiteral("'s reports need the history store, and the project has none. Ask the user "
                                        "to set one in the project file.");
    }
    AsyncCommand* read = shown->ReadReportsCommand();
    // Reports read before are answered from; they are not read again.
    if (!shown->HasReports() && read->canExecute()) {
        if (const std::optional<SqlLogin> login = shown->StorePasswordToAsk()) co_return PasswordNeeded(*login);
        co_await read->ExecuteAsync();
        shown = page.data();
        if (shown == nullptr) co_return PageGone(name, "its reports were read");
        if (!shown->Error().isEmpty()) co_return QStringLiteral("Could not read the reports: ") + shown->Error();
    }
    co_return Cut(HostText(*shown));
}

}  // namespace wrenhold::desktop
