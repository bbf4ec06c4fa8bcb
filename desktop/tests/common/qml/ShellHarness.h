#pragma once

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QObject>
#include <QStringList>
#include <QUrl>

namespace wrenhold::testing {

// Stands between the forms and the desktop: records the links and folders they open instead of
// starting the system's programs, and reads back the clipboard.
class ShellHarness : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList opened READ opened NOTIFY openedChanged)

public:
    ShellHarness() {
        for (const char* scheme : {"mailto", "file", "http", "https"}) {
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
        }
    }
    ~ShellHarness() override {
        for (const char* scheme : {"mailto", "file", "http", "https"}) {
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        }
    }
    ShellHarness(const ShellHarness&) = delete;
    ShellHarness& operator=(const ShellHarness&) = delete;

    [[nodiscard]] QStringList opened() const { return opened_; }

    Q_INVOKABLE QString clipboard() const { return QGuiApplication::clipboard()->text(); }
    Q_INVOKABLE void setClipboard(const QString& text) const { QGuiApplication::clipboard()->setText(text); }
    Q_INVOKABLE void clear() {
        opened_.clear();
        emit openedChanged();
    }

public slots:
    // Called by QDesktopServices in place of the system's launcher.
    void open(const QUrl& url) {
        opened_.append(url.toString(QUrl::FullyEncoded));
        emit openedChanged();
    }

signals:
    void openedChanged();

private:
    QStringList opened_;
};

}  // namespace wrenhold::testing
