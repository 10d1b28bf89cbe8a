/*
 * Forwards the Qt read notifier's activation on the descriptor as readable. The notifier is the
 * waker's child, so it is destroyed with the waker.
 */
#include "platform/net/qt/socket_waker.h"

#include <QSocketNotifier>

namespace platform::net {

SocketWaker::SocketWaker(int fd, QObject* parent)
    : QObject(parent), fd_(fd), notifier_(new QSocketNotifier(fd, QSocketNotifier::Read, this))
{
    connect(notifier_, &QSocketNotifier::activated, this, &SocketWaker::readable);
}

SocketWaker::~SocketWaker() = default;

void SocketWaker::setEnabled(bool enabled)
{
    notifier_->setEnabled(enabled);
}

}  // namespace platform::net
