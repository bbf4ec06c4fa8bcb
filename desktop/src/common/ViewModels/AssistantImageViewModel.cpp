#include "common/ViewModels/AssistantImageViewModel.h"

#include "assistant/AssistantImages.h"
#include "common/Views/ImageBytes.h"

#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace wrenhold::desktop {

AssistantImageViewModel::AssistantImageViewModel(assistant::AssistantImage image, QByteArray bytes, QObject* parent)
    : QObject(parent),
      image_(std::move(image)),
      bytes_(std::move(bytes)),
      decoding_(std::make_unique<QFutureWatcher<QImage>>()) {
    connect(decoding_.get(), &QFutureWatcherBase::finished, this, [this] {
        thumbnail_ = decoding_->result();
        // Deleted after this slot: the watcher is the sender.
        decoding_.release()->deleteLater();
        if (!thumbnail_.isNull()) emit thumbnailChanged();
    });
    decoding_->setFuture(QtConcurrent::run(&ImageBytes::Thumbnail, bytes_, ThumbnailPixels));
}

// A decoding still running goes on with its own share of the bytes; its picture is dropped.
AssistantImageViewModel::~AssistantImageViewModel() = default;

QString AssistantImageViewModel::SizeTextOf(std::int64_t bytes) {
    if (bytes >= 1'000'000) return QString::fromStdString(assistant::AssistantImages::Megabytes(bytes)) + " MB";
    return QString::number(bytes / 1'000) + " KB";
}

}  // namespace wrenhold::desktop
