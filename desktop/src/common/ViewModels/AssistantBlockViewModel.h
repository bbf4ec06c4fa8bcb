#pragma once

#include "common/ViewModels/AssistantBlocks.h"
#include "common/ViewModels/ViewModelBase.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

namespace wrenhold::desktop {

// One block of a conversation entry's text, as the panel shows it: prose or a code block.
class AssistantBlockViewModel : public ViewModelBase {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A block comes from its conversation entry.")
    Q_PROPERTY(QString text READ Text NOTIFY textChanged)
    Q_PROPERTY(bool isCode READ IsCode NOTIFY isCodeChanged)
    Q_PROPERTY(QString language READ Language NOTIFY languageChanged)

public:
    explicit AssistantBlockViewModel(const AssistantBlock& block, QObject* parent = nullptr);

    [[nodiscard]] QString Text() const { return text_; }
    [[nodiscard]] bool IsCode() const noexcept { return isCode_; }
    [[nodiscard]] QString Language() const { return language_; }

    // Takes the block's values in place, so that the view that shows this block keeps its items;
    // only the text and language that change are announced.
    void Update(const AssistantBlock& block);

signals:
    void textChanged();
    void isCodeChanged();
    void languageChanged();

private:
    QString text_;
    bool isCode_ = false;
    QString language_;
};

}  // namespace wrenhold::desktop
