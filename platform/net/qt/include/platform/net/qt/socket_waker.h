#pragma once
// Wakes the user-interface thread when a socket has something for it: data
// on a connection or a UDP socket, a pending connection on a listening
// socket, or the peer's close. The analyzer runs its sockets on that thread
// and reads them from the readable() signal.
//
// The signal repeats while the condition lasts, so the slot must read what is
// there (or accept, or close). Destroy the waker before closing its socket.
#include <QObject>

class QSocketNotifier;

namespace platform::net {

class SocketWaker : public QObject {
    Q_OBJECT

public:
    explicit SocketWaker(int fd, QObject* parent = nullptr);
    ~SocketWaker() override;

    int fd() const { return fd_; }
    // Holds the signals back while false, for example while a slot runs a
    // nested event loop.
    void setEnabled(bool enabled);

signals:
    void readable();

private:
    int fd_;
    QSocketNotifier* notifier_;
};

}  // namespace platform::net
