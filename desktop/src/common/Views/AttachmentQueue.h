#pragma once

#include <QByteArray>
#include <QFutureWatcher>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>

#include <deque>
#include <exception>
#include <filesystem>
#include <memory>
#include <variant>
#include <vector>

namespace wrenhold::desktop {

class AssistantViewModel;

// Attaches pictures to the chat's next question, strictly one after the other: files (checked by
// name, then read) and bitmaps (saved as PNG). Reading and encoding run off the Qt thread; each
// result lands on the Qt thread and goes through the chat's AddImage, which checks the count, type
// and size of everything attached. A batch (one paste, drop or picker choice) stops at its first
// refused picture, whose reason is on the chat's error line; batches after it go on.
//
// A result that lands after the queue or the chat is gone, or after the queue was given another
// chat, is dropped. Qt thread only.
class AttachmentQueue : public QObject {
    Q_OBJECT

public:
    explicit AttachmentQueue(QObject* parent = nullptr);
    AttachmentQueue(const AttachmentQueue&) = delete;
    AttachmentQueue& operator=(const AttachmentQueue&) = delete;
    ~AttachmentQueue() override;

    // The chat that pictures go to; forgets every picture still waiting for the old one.
    void SetAssistant(AssistantViewModel* assistant);

    // One batch of files, in order.
    void AddFiles(std::vector<std::filesystem::path> files);
    // One bitmap, or the encoded bytes of one (in any format Qt reads).
    void AddBitmap(QImage image);
    void AddEncodedBitmap(QByteArray encoded);

    // Nothing is waiting or being read.
    [[nodiscard]] bool IsIdle() const noexcept { return jobs_.empty() && !running_; }

signals:
    // IsIdle changed.
    void idleChanged();

private:
    using Source = std::variant<std::filesystem::path, QImage, QByteArray>;
    struct Job {
        Source From;
        int Batch = 0;
    };
    // What the work off the Qt thread gives: the bytes to attach and their media type, or a failure.
    struct Outcome {
        QString MediaType;
        QByteArray Bytes;
        std::exception_ptr Failure;
    };

    static Outcome Work(const Source& from, const QString& mediaType);
    void Enqueue(Source from, int batch);
    void Next();
    void Landed();
    // Drops the rest of the batch that the picture just refused belongs to.
    void DropBatch(int batch);
    void SetError(const QString& error);

    QPointer<AssistantViewModel> assistant_;
    std::deque<Job> jobs_;
    std::unique_ptr<QFutureWatcher<Outcome>> running_;
    int runningBatch_ = 0;
    int nextBatch_ = 0;
    // Counts the chats the queue was given, so that a read for an earlier one is known as stale.
    int generation_ = 0;
    int runningGeneration_ = 0;
};

}  // namespace wrenhold::desktop
