#include "common/Views/AttachmentQueue.h"

#include "common/Errors/ErrorText.h"
#include "common/ViewModels/AssistantViewModel.h"
#include "common/Views/AttachmentFile.h"

#include <QBuffer>
#include <QtConcurrent/QtConcurrentRun>

#include <optional>
#include <utility>

namespace wrenhold::desktop {
namespace {

const QString PngType = QStringLiteral("image/png");

QByteArray AsPng(const QImage& image) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, "PNG")) {
        throw AttachmentException("The picture could not be read as an image. Copy it again, or save it as a file "
                                  "and add that.");
    }
    return png;
}

}  // namespace

AttachmentQueue::AttachmentQueue(QObject* parent) : QObject(parent) {}

AttachmentQueue::~AttachmentQueue() = default;

void AttachmentQueue::SetAssistant(AssistantViewModel* assistant) {
    if (assistant_ == assistant) return;
    const bool wasIdle = IsIdle();
    assistant_ = assistant;
    jobs_.clear();
    // A read in flight still lands, and is dropped as stale.
    ++generation_;
    if (!wasIdle && IsIdle()) emit idleChanged();
}

void AttachmentQueue::AddFiles(std::vector<std::filesystem::path> files) {
    if (files.empty()) return;
    const int batch = nextBatch_++;
    for (std::filesystem::path& file : files) Enqueue(std::move(file), batch);
}

void AttachmentQueue::AddBitmap(QImage image) { Enqueue(std::move(image), nextBatch_++); }

void AttachmentQueue::AddEncodedBitmap(QByteArray encoded) { Enqueue(std::move(encoded), nextBatch_++); }

void AttachmentQueue::Enqueue(Source from, int batch) {
    if (!assistant_) return;
    const bool wasIdle = IsIdle();
    jobs_.push_back({std::move(from), batch});
    if (wasIdle) emit idleChanged();
    Next();
}

AttachmentQueue::Outcome AttachmentQueue::Work(const Source& from, const QString& mediaType) {
    try {
        if (const auto* file = std::get_if<std::filesystem::path>(&from)) {
            return {mediaType, AttachmentFile::Read(*file), nullptr};
        }
        if (const auto* image = std::get_if<QImage>(&from)) return {PngType, AsPng(*image), nullptr};
        return {PngType, AsPng(QImage::fromData(std::get<QByteArray>(from))), nullptr};
    } catch (...) {
        return {{}, {}, std::current_exception()};
    }
}

void AttachmentQueue::Next() {
    while (!running_ && !jobs_.empty() && assistant_) {
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        QString mediaType = PngType;
        if (const auto* file = std::get_if<std::filesystem::path>(&job.From)) {
            const QString name = QString::fromStdString(file->filename().string());
            const std::optional<QString> type = AttachmentFile::MediaTypeOf(name);
            if (!type) {
                SetError(name + QStringLiteral(" is not a PNG, JPEG, GIF or WebP."));
                DropBatch(job.Batch);
                continue;
            }
            mediaType = *type;
        }
        runningBatch_ = job.Batch;
        runningGeneration_ = generation_;
        running_ = std::make_unique<QFutureWatcher<Outcome>>();
        connect(running_.get(), &QFutureWatcherBase::finished, this, &AttachmentQueue::Landed);
        running_->setFuture(QtConcurrent::run(&AttachmentQueue::Work, std::move(job.From), mediaType));
    }
    if (!assistant_) jobs_.clear();
    if (IsIdle()) emit idleChanged();
}

void AttachmentQueue::Landed() {
    const Outcome outcome = running_->result();
    const int batch = runningBatch_;
    // Deleted after this slot: the watcher is the sender.
    running_.release()->deleteLater();
    // Given another chat in the meantime: this picture belonged to the old one.
    const bool stale = runningGeneration_ != generation_;
    if (!stale && assistant_) {
        bool attached = false;
        if (outcome.Failure) {
            try {
                std::rethrow_exception(outcome.Failure);
            } catch (const AttachmentException& failure) {
                SetError(QString::fromUtf8(failure.what()));
            } catch (const std::exception& failure) {
                SetError(QString::fromStdString(ErrorText::Short(failure)));
            }
        } else {
            attached = assistant_->AddImage(outcome.MediaType, outcome.Bytes);
        }
        if (!attached) DropBatch(batch);
    }
    Next();
}

void AttachmentQueue::DropBatch(int batch) {
    while (!jobs_.empty() && jobs_.front().Batch == batch) jobs_.pop_front();
}

void AttachmentQueue::SetError(const QString& error) {
    if (assistant_) assistant_->SetError(error);
}

}  // namespace wrenhold::desktop
