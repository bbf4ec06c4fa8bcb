#include "common/ViewModels/AssistantImageViewModel.h"

#include "assistant/AssistantImages.h"

#include <utility>

namespace wrenhold::desktop {

AssistantImageViewModel::AssistantImageViewModel(assistant::AssistantImage image, QByteArray bytes, QObject* parent)
    : QObject(parent), image_(std::move(image)), bytes_(std::move(bytes)) {}

QString AssistantImageViewModel::SizeTextOf(std::int64_t bytes) {
    if (bytes >= 1'000'000) return QString::fromStdString(assistant::AssistantImages::Megabytes(bytes)) + " MB";
    return QString::number(bytes / 1'000) + " KB";
}

}  // namespace wrenhold::desktop
