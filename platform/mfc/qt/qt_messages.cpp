/*
 * Queues each posted message as a call of the handler on the window object's thread, and keeps one
 * QTimer per id whose ticks call the timer handler.
 */
#include "platform/mfc/qt/qt_messages.h"

namespace platform::mfc {

QtMessageWindow::QtMessageWindow(Handler handler) : handler_(std::move(handler)) {}

void QtMessageWindow::PostMessage(unsigned id, std::uintptr_t wParam, std::intptr_t lParam)
{
    const Message message{id, wParam, lParam};
    QMetaObject::invokeMethod(this, [this, message] { handler_(message); }, Qt::QueuedConnection);
}

void QtTimers::SetTimer(unsigned id, std::chrono::milliseconds period)
{
    auto& timer = timers_[id];
    // A repeated SetTimer for an id only restarts its timer with the new period, never adding a
    // second connection.
    if (!timer) {
        timer = std::make_unique<QTimer>();
        QObject::connect(timer.get(), &QTimer::timeout, [this, id] { handler_(id); });
    }
    timer->start(period);
}

void QtTimers::KillTimer(unsigned id)
{
    const auto it = timers_.find(id);
    if (it == timers_.end())
        return;
    // KillTimer may come from the timer's own tick: stop now, free later.
    it->second->stop();
    it->second.release()->deleteLater();
    timers_.erase(it);
}

}  // namespace platform::mfc
