#pragma once
// The application's idle call: made once when the message loop runs out of
// messages after it handled one, then not again until another message, timer
// tick or input comes. Painting and the idle call itself are no such message,
// so a loop with nothing to do sleeps instead of calling again and again.
#include <QObject>

#include <functional>

namespace platform::mfc {

class IdleCaller final : public QObject {
public:
    // Needs a QCoreApplication; the calls are made on its thread. The first
    // one comes when the loop first runs out of messages.
    explicit IdleCaller(std::function<void()> idle);
    ~IdleCaller() override;
    IdleCaller(const IdleCaller&) = delete;
    IdleCaller& operator=(const IdleCaller&) = delete;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void LoopWouldWait();

    std::function<void()> idle_;
    QMetaObject::Connection aboutToBlock_;
    // Something was handled since the last idle call.
    bool due_ = true;
    // The idle call waits in the queue.
    bool queued_ = false;
    bool calling_ = false;
};

}  // namespace platform::mfc
