/*
 * Watches socket descriptors for readiness through Qt objects kept in two maps keyed by
 * descriptor: a SocketWaker per descriptor for reads and a QSocketNotifier for writes. Each Watch
 * or WatchWritable call first retires any earlier watcher of the same kind for that descriptor, so
 * there is at most one per map. StopWritable drops only the write side and Unwatch drops both.
 * Retired watchers are silenced at once and deleted later.
 */
#include "analyzer/app/qt_socket_watcher.h"

#include "platform/net/qt/socket_waker.h"

#include <QSocketNotifier>

namespace analyzer {

namespace {

// Often called from the notifier's own signal, and always before the socket
// closes: silenced now, deleted once the signal has returned.
template <class Notifier>
void Retire(std::map<int, Notifier*>& notifiers, int fd)
{
    const auto it = notifiers.find(fd);
    if (it == notifiers.end())
        return;
    it->second->setEnabled(false);
    QObject::disconnect(it->second, nullptr, nullptr, nullptr);
    it->second->deleteLater();
    notifiers.erase(it);
}

}  // namespace

QtSocketWatcher::QtSocketWatcher() = default;

QtSocketWatcher::~QtSocketWatcher()
{
    // Watchers still registered here are deleted directly, unlike Retire's deferred deleteLater.
    for (const auto& [fd, waker] : wakers_)
        delete waker;
    for (const auto& [fd, writer] : writers_)
        delete writer;
}

void QtSocketWatcher::Watch(int fd, std::function<void()> ready)
{
    // Without this, a second Watch on the same descriptor would overwrite the map entry, and the
    // old waker would stay connected and never be deleted.
    Retire(wakers_, fd);
    auto* waker = new platform::net::SocketWaker(fd);
    // The callback's context is the waker itself, so disconnecting or deleting the waker also
    // drops the callback.
    QObject::connect(waker, &platform::net::SocketWaker::readable, waker, std::move(ready));
    wakers_[fd] = waker;
}

void QtSocketWatcher::WatchWritable(int fd, std::function<void()> writable)
{
    Retire(writers_, fd);
    auto* writer = new QSocketNotifier(fd, QSocketNotifier::Write);
    QObject::connect(writer, &QSocketNotifier::activated, writer, std::move(writable));
    writers_[fd] = writer;
}

void QtSocketWatcher::StopWritable(int fd)
{
    Retire(writers_, fd);
}

void QtSocketWatcher::Unwatch(int fd)
{
    Retire(writers_, fd);
    Retire(wakers_, fd);
}

}  // namespace analyzer
