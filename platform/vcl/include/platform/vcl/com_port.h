#pragma once
// A serial port component that lives on the user-interface thread: opened by a
// COM name through the COM map, written to directly, and read from in its
// receive event. A watcher thread waits for input and moves what came into
// the component's input queue; OnRxChar then runs on the window thread with
// the number of characters waiting. Characters the handler does not read stay
// queued and are offered again at the next receive event.
#include "platform/serial/port.h"
#include "platform/serial/settings.h"
#include "platform/serial/wake_event.h"
#include "platform/status/status.h"

#include <QObject>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace platform::vcl {

class TComPort : public QObject {
    Q_OBJECT
public:
    explicit TComPort(std::unique_ptr<serial::Port> port, QObject* parent = nullptr);
    ~TComPort() override;
    TComPort(const TComPort&) = delete;
    TComPort& operator=(const TComPort&) = delete;

    // "COM1" and the like; resolved through the COM map at Open.
    std::string Port = "COM1";
    serial::Settings LineSettings;
    bool Dtr = true;
    bool Rts = false;

    // Opens the port, applies the settings and the lines, starts watching and
    // runs AfterOpen. The failure names the port and its device.
    Status Open();
    // Stops watching, closes, drops what was queued and runs AfterClose.
    // Nothing happens when the port is not open.
    void Close();
    bool Connected() const { return connected_; }

    Status WriteStr(std::string_view text);
    void ClearBuffer(bool input, bool output);
    // Characters received and not yet read.
    int InputCount() const { return static_cast<int>(input_.size()); }
    // Takes up to `count` characters from the input queue.
    std::string ReadStr(int count);
    // Puts characters taken but not handled back at the front of the input
    // queue, for the next receive event.
    void Unread(std::string_view text);

    std::function<void(int count)> OnRxChar;
    std::function<void()> AfterOpen;
    std::function<void()> AfterClose;
    // The line failed (device gone, peer hung up): the port has been closed.
    std::function<void(const Status&)> OnError;

private:
    void Watch();
    void Received(std::string bytes);
    void Failed(Status status);
    void StopWatching();

    std::unique_ptr<serial::Port> port_;
    serial::WakeEvent stop_;
    std::thread watcher_;
    std::string input_;
    bool connected_ = false;
};

}  // namespace platform::vcl
