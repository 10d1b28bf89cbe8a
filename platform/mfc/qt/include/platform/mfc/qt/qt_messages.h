#pragma once
// Posted messages and timers for an object that lives on the user-interface
// thread: posting from any thread queues a call into that thread's event
// loop; timers tick there.
#include "platform/mfc/messages.h"
#include "platform/mfc/timers.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>

namespace platform::mfc {

class QtMessageWindow final : public QObject, public MessagePoster {
public:
    using Handler = std::function<void(const Message&)>;
    // Lives on the thread that creates it.
    explicit QtMessageWindow(Handler handler);
    void PostMessage(unsigned id, std::uintptr_t wParam = 0, std::intptr_t lParam = 0) override;

private:
    Handler handler_;
};

class QtTimers final : public TimerHost {
public:
    using Handler = std::function<void(unsigned id)>;
    explicit QtTimers(Handler handler) : handler_(std::move(handler)) {}
    void SetTimer(unsigned id, std::chrono::milliseconds period) override;
    void KillTimer(unsigned id) override;

private:
    Handler handler_;
    std::map<unsigned, std::unique_ptr<QTimer>> timers_;
};

}  // namespace platform::mfc
