#include "analyzer/app/qt_socket_watcher.h"

#include "platform/net/qt/socket_waker.h"

namespace analyzer {

QtSocketWatcher::QtSocketWatcher() = default;

QtSocketWatcher::~QtSocketWatcher()
{
    for (const auto& [fd, waker] : wakers_)
        delete waker;
}

void QtSocketWatcher::Watch(int fd, std::function<void()> ready)
{
    Unwatch(fd);
    auto* waker = new platform::net::SocketWaker(fd);
    QObject::connect(waker, &platform::net::SocketWaker::readable, waker, std::move(ready));
    wakers_[fd] = waker;
}

void QtSocketWatcher::Unwatch(int fd)
{
    const auto it = wakers_.find(fd);
    if (it == wakers_.end())
        return;
    // Often called from the waker's own signal, and always before the socket
    // closes: silenced now, deleted once the signal has returned.
    it->second->setEnabled(false);
    QObject::disconnect(it->second, nullptr, nullptr, nullptr);
    it->second->deleteLater();
    wakers_.erase(it);
}

}  // namespace analyzer
