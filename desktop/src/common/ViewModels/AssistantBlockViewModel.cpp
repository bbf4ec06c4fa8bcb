#include "common/ViewModels/AssistantBlockViewModel.h"

namespace wrenhold::desktop {

AssistantBlockViewModel::AssistantBlockViewModel(const AssistantBlock& block, QObject* parent)
    : ViewModelBase(parent),
      text_(QString::fromStdString(block.Text)),
      isCode_(block.IsCode),
      language_(QString::fromStdString(block.Language)) {}

void AssistantBlockViewModel::Update(const AssistantBlock& block) {
    // Only what changed is announced: while an answer streams in, the block it grows is updated once
    // per frame and only its text changes.
    SetProperty(isCode_, block.IsCode, &AssistantBlockViewModel::isCodeChanged);
    SetProperty(language_, QString::fromStdString(block.Language), &AssistantBlockViewModel::languageChanged);
    SetProperty(text_, QString::fromStdString(block.Text), &AssistantBlockViewModel::textChanged);
}

}  // namespace wrenhold::desktop
