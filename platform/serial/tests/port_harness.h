#pragma once
// One Port under test with the other end of its line, so that the contract
// tests run unchanged against a real pseudo-terminal and against the fake.
#include "platform/clock/clock.h"
#include "platform/serial/port.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace serial_test {

using Bytes = std::vector<std::uint8_t>;

class PortHarness {
public:
    virtual ~PortHarness() = default;
    virtual bool ready() const = 0;
    virtual platform::serial::Port& port() = 0;
    virtual std::string path() const = 0;
    virtual const platform::Clock& clock() const = 0;
    // How late a real time-out may end; the fake's end exactly on time.
    virtual std::chrono::milliseconds lateness() const = 0;
    // Sends from the far end; returns once the port's input queue holds
    // at least `expectQueued` bytes.
    virtual bool peerSend(const Bytes& bytes, std::size_t expectQueued) = 0;
    // What the far end has received so far, waiting (generously) for `n` bytes.
    virtual Bytes peerReceive(std::size_t n) = 0;
};

std::unique_ptr<PortHarness> MakePtyHarness();
std::unique_ptr<PortHarness> MakeFakeHarness();

}  // namespace serial_test
