#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace wrenhold::desktop {

// Gathers text that arrives in pieces on any thread and hands it to the Qt thread at most once per
// frame: the first piece as soon as the Qt thread takes it, and whatever arrives later together, in
// order, no later than one frame after the previous hand-over.
//
// A streamed answer arrives in thousands of small pieces, and each hand-over makes the receiver cut
// and the view lay out again the block the pieces landed in; handing over every piece would repeat
// that work thousands of times, while nobody sees more than one change per frame.
//
// Qt thread only, except for the writer, which any thread may call, also after this object is gone
// (its pieces are then dropped). Pieces not handed over when this object is destroyed are dropped.
class PacedText : public QObject {
    Q_OBJECT

public:
    using Receiver = std::function<void(std::string gathered)>;
    using Writer = std::function<void(std::string_view piece)>;

    static constexpr std::chrono::milliseconds Frame{16};

    explicit PacedText(Receiver receiver, std::chrono::milliseconds frame = Frame, QObject* parent = nullptr);
    PacedText(const PacedText&) = delete;
    PacedText& operator=(const PacedText&) = delete;
    ~PacedText() override;

    // Adds a piece; safe on any thread.
    [[nodiscard]] Writer MakeWriter() const;

    // Hands over what has gathered now, if anything.
    void Flush();
    // Drops what has gathered and not been handed over.
    void Discard();

private:
    struct Inbox;

    // A piece arrived since the last hand-over: hands over now, or when the frame is over.
    void Arrived();

    Receiver receiver_;
    std::chrono::milliseconds frame_;
    std::shared_ptr<Inbox> inbox_;
    QTimer timer_;
    std::optional<std::chrono::steady_clock::time_point> handedOver_;
};

}  // namespace wrenhold::desktop
