#pragma once
// The serial port as a capture source: the port the option "Port" names, set
// up from the serial options, with its reader/status and writer threads.
#include "analyzer/capture/capture_source.h"
#include "analyzer/capture/port_threads.h"
#include "platform/serial/port.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace analyzer {

// Escape functions for the modem lines.
enum EscapeFunction { SETRTS = 3, CLRRTS = 4, SETDTR = 5, CLRDTR = 6 };
// Modem status bits.
inline constexpr std::uint32_t MS_CTS_ON = 0x10;
inline constexpr std::uint32_t MS_DSR_ON = 0x20;
inline constexpr std::uint32_t MS_RING_ON = 0x40;
inline constexpr std::uint32_t MS_RLSD_ON = 0x80;

std::uint32_t ModemStatusBits(const platform::serial::ModemLines& lines);

// First the escape function `first`, then a look at the modem status, then
// `second` and another look: true when the masked bit was on after the
// first and off after the second. A cable that loops a control line back
// passes.
bool TestCable(platform::serial::Port& port, EscapeFunction first, EscapeFunction second, std::uint32_t mask);

class SerialSource final : public CaptureSource {
public:
    using PortFactory = std::function<std::shared_ptr<platform::serial::Port>()>;
    // The device a COM name stands for; false when there is none.
    using DeviceResolver = std::function<bool(const std::string& comName, std::string& device)>;

    // `stopLimit`: how long each thread is given to leave when the port
    // closes.
    SerialSource(CaptureSourceContext context, PortFactory makePort, DeviceResolver resolveDevice,
                 std::chrono::milliseconds stopLimit);

    bool Open() override;
    bool Start() override;
    int Stop() override { return StopPortThreads(); }
    bool Close() override { return CloseSerialPort(); }

    platform::Status SetRts(bool on) override;
    platform::Status SetDtr(bool on) override;
    platform::Status SetXoff(bool on) override;
    platform::Status SetBreak(bool on) override;
    platform::Result<platform::serial::ModemLines> GetModemLines() const override;
    platform::Result<platform::serial::QueueCounts> GetQueueCounts() const override;
    std::uint32_t TakeLineErrors() override;

    // Opens `portName` into `port`. With `useSettings` the line is set up as
    // the options say and the Control pane follows its lines; without, the
    // port only listens. Whoever lets go of `port` last closes it.
    bool OpenSerialPort(std::shared_ptr<platform::serial::Port>& port, const std::string& portName,
                        bool useSettings);
    bool ConfigureSerialPort(platform::serial::Port& port, bool useSettings);
    bool StartPortThreads();
    int StopPortThreads();
    bool CloseSerialPort();

private:
    void ReportProgramError(const std::string& detail);

    CaptureState& state_;
    CaptureFrame& frame_;
    const CaptureOptions& options_;
    PortFactory makePort_;
    DeviceResolver resolveDevice_;
    std::chrono::milliseconds stopLimit_;

    std::shared_ptr<platform::serial::Port> port_;
    platform::serial::Timeouts savedTimeouts_;
    PortThreads threads_;
};

}  // namespace analyzer
