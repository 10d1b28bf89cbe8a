#include "platform/mfc/qt/idle_caller.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>

namespace platform::mfc {

namespace {

const QEvent::Type kIdleCall = static_cast<QEvent::Type>(QEvent::registerEventType());

// Repainting follows from what was handled before; it is no reason for
// another idle call, or the idle call that changes a menu would call itself.
bool IsPainting(QEvent::Type type)
{
    return type == QEvent::Paint || type == QEvent::UpdateRequest || type == QEvent::UpdateLater;
}

}  // namespace

IdleCaller::IdleCaller(std::function<void()> idle) : idle_(std::move(idle))
{
    // The loop announces that it is about to wait; the call is queued rather
    // than made there, so that what it posts is handled before the loop sleeps.
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        aboutToBlock_ = connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { LoopWouldWait(); });
    QCoreApplication::instance()->installEventFilter(this);
}

IdleCaller::~IdleCaller()
{
    if (auto* app = QCoreApplication::instance())
        app->removeEventFilter(this);
    disconnect(aboutToBlock_);
}

void IdleCaller::LoopWouldWait()
{
    if (!due_ || queued_)
        return;
    due_ = false;
    queued_ = true;
    QCoreApplication::postEvent(this, new QEvent(kIdleCall), Qt::LowEventPriority);
}

bool IdleCaller::eventFilter(QObject* receiver, QEvent* event)
{
    // What the idle call itself causes while it runs is not new work.
    if (receiver != this && !calling_ && !IsPainting(event->type()))
        due_ = true;
    return false;
}

bool IdleCaller::event(QEvent* event)
{
    if (event->type() != kIdleCall)
        return QObject::event(event);
    queued_ = false;
    calling_ = true;
    if (idle_)
        idle_();
    calling_ = false;
    return true;
}

}  // namespace platform::mfc
