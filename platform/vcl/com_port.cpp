/*
 * TComPort wraps a serial::Port for window code. Open resolves the port's device path, opens and
 * configures the device, and starts a watcher thread. That thread waits for input and posts each
 * block or failure back to the object's thread through queued calls, where Received appends to
 * input_ and Failed closes the port. Watch touches input_ and connected_ only through those posted
 * calls. Close and the destructor stop and join the watcher before the device is closed.
 */
#include "platform/vcl/com_port.h"

#include "platform/paths/com_map.h"

#include <QMetaObject>

#include <array>
#include <cerrno>

namespace platform::vcl {

TComPort::TComPort(std::unique_ptr<serial::Port> port, QObject* parent)
    : QObject(parent), port_(std::move(port))
{
}

TComPort::~TComPort()
{
    // The destructor calls StopWatching rather than Close, so AfterClose does not run during
    // destruction. The join still happens before the device is closed.
    StopWatching();
    if (port_->isOpen())
        port_->close();
}

Status TComPort::Open()
{
    // Closing first lets Open be called on an open port: the old watcher is joined and AfterClose
    // runs before the new device is opened.
    Close();
    auto device = paths::ComDevicePath(Port);
    if (!device.ok())
        return device.status();
    if (Status s = port_->open(*device); !s.ok())
        return Status(s.code(), s.systemError(), paths::PortOpenFailureText(Port, *device, s.systemError()));
    // A device that took only part of the settings is still used as it is;
    // a pseudo-terminal has no modem lines to set.
    if (const Status s = port_->applySettings(LineSettings); !s.ok() && !s.notSupported()) {
        port_->close();
        return s;
    }
    port_->setDtr(Dtr);
    port_->setRts(Rts);
    // Input from an earlier session is dropped. stop_ is reset before the thread starts, so a
    // signal left by the last StopWatching cannot end the new watcher at once.
    input_.clear();
    connected_ = true;
    stop_.reset();
    // The thread captures this, so it must be joined before the object goes away, which
    // StopWatching does in Close and in the destructor.
    watcher_ = std::thread([this] { Watch(); });
    if (AfterOpen)
        AfterOpen();
    return Status::Ok();
}

void TComPort::Close()
{
    if (!connected_)
        return;
    StopWatching();
    port_->close();
    input_.clear();
    connected_ = false;
    if (AfterClose)
        AfterClose();
}

void TComPort::StopWatching()
{
    if (!watcher_.joinable())
        return;
    // The signal ends the watcher's waitForInput with Stopped, after which Watch returns and the
    // join completes.
    stop_.signal();
    watcher_.join();
}

Status TComPort::WriteStr(std::string_view text)
{
    if (!connected_)
        return Status::NotOpen();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    return port_->write({bytes, text.size()}).status;
}

// input_ is emptied even when the port is closed. The device buffers are purged only while open,
// with a single purge call when both directions are asked for.
void TComPort::ClearBuffer(bool input, bool output)
{
    if (input)
        input_.clear();
    if (!connected_)
        return;
    if (input && output)
        port_->purge(serial::Purge::Both);
    else if (input)
        port_->purge(serial::Purge::Input);
    else if (output)
        port_->purge(serial::Purge::Output);
}

std::string TComPort::ReadStr(int count)
{
    // A negative count reads nothing, and a count past the buffered bytes takes what is there:
    // with 5 bytes buffered, ReadStr(8) returns 5 bytes and leaves input_ empty.
    const auto n = std::min<std::size_t>(count < 0 ? 0 : static_cast<std::size_t>(count), input_.size());
    std::string taken = input_.substr(0, n);
    input_.erase(0, n);
    return taken;
}

// The bytes go back at the front, so the next ReadStr returns them before anything received later.
void TComPort::Unread(std::string_view text) { input_.insert(0, text); }

// The watcher thread: one wait, then everything that is there in one read,
// handed to the window thread as a block.
void TComPort::Watch()
{
    std::array<std::uint8_t, 4096> buffer{};
    for (;;) {
        // There is no timeout, so the wait ends only on input, the stop signal or an error.
        auto waited = port_->waitForInput(stop_, std::nullopt);
        if (!waited.ok()) {
            QMetaObject::invokeMethod(this, [this, s = waited.status()] { Failed(s); }, Qt::QueuedConnection);
            return;
        }
        if (*waited == serial::WaitResult::Stopped)
            return;
        const serial::Transfer got = port_->readAvailable(buffer);
        // Woken with nothing to read: a purge on the window thread took the
        // input first, or the line hung up; the line itself tells which.
        if (got.status.ok() && got.count == 0 && !port_->hungUp())
            continue;
        if (got.count > 0) {
            // The bytes are copied into a string that the queued call owns, because buffer is
            // reused by the next read.
            std::string bytes(reinterpret_cast<const char*>(buffer.data()), got.count);
            QMetaObject::invokeMethod(this, [this, b = std::move(bytes)]() mutable { Received(std::move(b)); },
                                      Qt::QueuedConnection);
        }
        // A read error, or no bytes on a hung-up line, ends the watcher. A hang-up carries no
        // error of its own, so EIO is reported in its place.
        if (!got.status.ok() || got.count == 0) {
            const Status s = got.status.ok() ? Status::FromErrno(EIO) : got.status;
            QMetaObject::invokeMethod(this, [this, s] { Failed(s); }, Qt::QueuedConnection);
            return;
        }
    }
}

void TComPort::Received(std::string bytes)
{
    // A block posted just before Close can arrive after it; connected_ drops such late input.
    if (!connected_)
        return;
    input_ += bytes;
    if (OnRxChar)
        OnRxChar(InputCount());
}

void TComPort::Failed(Status status)
{
    if (!connected_)
        return;
    // Close joins the watcher here without waiting on a read, because Watch returns right after
    // posting a failure. The handler then sees a closed port, and AfterClose has already run.
    Close();
    if (OnError)
        OnError(status);
}

}  // namespace platform::vcl
