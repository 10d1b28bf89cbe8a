#pragma once
// A serial device (or a pseudo-terminal) through termios. The descriptor is
// non-blocking; every wait is a poll() bounded by the time-outs.
#include "platform/serial/port.h"

#include <mutex>

namespace platform::serial {

class TermiosPort final : public Port {
public:
    TermiosPort() = default;
    ~TermiosPort() override;
    TermiosPort(const TermiosPort&) = delete;
    TermiosPort& operator=(const TermiosPort&) = delete;

    Status open(const std::string& path) override;
    void close() override;
    bool isOpen() const override { return fd_ >= 0; }

    Status applySettings(const Settings& settings) override;
    Result<Settings> settings() const override;

    void setTimeouts(const Timeouts& timeouts) override;
    Timeouts timeouts() const override;

    Transfer read(std::span<std::uint8_t> buffer) override;
    Result<std::optional<std::uint8_t>> readByte(std::chrono::milliseconds limit) override;
    Transfer readAvailable(std::span<std::uint8_t> buffer) override;
    bool hungUp() override;
    Result<WaitResult> waitForInput(const WakeEvent& stop,
                                    std::optional<std::chrono::milliseconds> limit) override;
    Transfer write(std::span<const std::uint8_t> bytes) override;
    // As write; a wait for room that stop (if given) ends or finds signalled
    // ends the write with what went out and ECANCELED.
    Transfer write(std::span<const std::uint8_t> bytes, const WakeEvent* stop);
    Transfer writeUntil(std::span<const std::uint8_t> bytes, const WakeEvent& stop) override
    {
        return write(bytes, &stop);
    }

    Result<QueueCounts> queueCounts() const override;
    Status purge(Purge which) override;
    Status drain() override;

    Status setDtr(bool on) override;
    Status setRts(bool on) override;
    Result<ModemLines> modemLines() const override;
    Status setBreak(bool on) override;
    Status setXoff(bool on) override;
    Result<LineErrors> lineErrors() override;

private:
    Status setModemBit(int bit, bool on);

    // Set only by open and close, which no other call may overlap.
    int fd_ = -1;
    // A pseudo-terminal takes a break request and does nothing with it.
    bool pseudoTerminal_ = false;
    // The reader, the writer and a status timer may use the port at once.
    mutable std::mutex mutex_;
    Timeouts timeouts_;
    // The device's running totals at the last lineErrors() call.
    std::optional<LineErrors> counted_;
};

}  // namespace platform::serial
