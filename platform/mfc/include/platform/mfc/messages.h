#pragma once
// Private messages posted from worker threads to the user-interface thread.
// Posting never waits for the handler; the handler runs later, on the thread
// that owns the receiving window, in the order the messages were posted.
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

namespace platform::mfc {

inline constexpr unsigned WM_USER = 0x0400;

struct Message {
    unsigned id = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
};

class MessagePoster {
public:
    virtual ~MessagePoster() = default;
    // Any thread.
    virtual void PostMessage(unsigned id, std::uintptr_t wParam = 0, std::intptr_t lParam = 0) = 0;
};

// A poster whose messages wait until the owner pumps them: for code that
// runs without an event loop and for tests that decide when the
// user-interface thread gets its turn.
class PostedMessages final : public MessagePoster {
public:
    using Handler = std::function<void(const Message&)>;

    explicit PostedMessages(Handler handler) : handler_(std::move(handler)) {}

    void PostMessage(unsigned id, std::uintptr_t wParam = 0, std::intptr_t lParam = 0) override;
    // Runs the messages posted so far on the calling thread; returns how many.
    std::size_t Pump();
    std::size_t pending() const;

private:
    Handler handler_;
    mutable std::mutex mutex_;
    std::deque<Message> queue_;
};

}  // namespace platform::mfc
