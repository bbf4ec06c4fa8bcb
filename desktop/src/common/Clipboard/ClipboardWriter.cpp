#include "common/Clipboard/ClipboardWriter.h"

#include "common/Clipboard/ClipboardException.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <memory>

namespace wrenhold::desktop {

bool ClipboardWriter::SetText(std::string_view text) {
    const QString unicode = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    auto content = std::make_unique<QMimeData>();
    content->setText(unicode);
    content->setData(QString::fromLatin1(SecretHintType.data(), static_cast<qsizetype>(SecretHintType.size())),
                     QByteArray(SecretHintValue.data(), static_cast<qsizetype>(SecretHintValue.size())));
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setMimeData(content.release());  // the clipboard owns the content from here
    const QMimeData* held = clipboard->mimeData();
    if (held == nullptr || held->text() != unicode) throw ClipboardException("Could not set the clipboard text.");
    return true;
}

}  // namespace wrenhold::desktop
