#pragma once
// The "Modbus RTU Slave" inline plug-in: collects request frames from the
// received bytes, answers those for its station from its own coils and
// holding registers, and executes broadcast writes without a reply.
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "inline_frame/inline_app.h"

namespace modbus_slave {

inline constexpr size_t kMemorySize = 65536;
inline constexpr size_t kFrameBufferSize = 300;
// A frame ends at a pause longer than this between two bytes.
inline constexpr std::chrono::milliseconds kFrameGap{50};
inline constexpr uint16_t kMaxReadCoils = 2000;
inline constexpr uint16_t kMaxReadRegisters = 125;
inline constexpr uint16_t kMaxWriteCoils = 1968;
inline constexpr uint16_t kMaxWriteRegisters = 123;

class ModbusSlaveApp final : public inline_frame::InlineFilterApp {
public:
    explicit ModbusSlaveApp(const platform::Clock& clock);
    ~ModbusSlaveApp() override;

    uint8_t coil(size_t address) const { return coils_[address]; }
    uint16_t holding(size_t address) const { return registers_[address]; }

protected:
    void OnReceive(std::span<const uint8_t> bytes) override;

private:
    void Take(uint8_t byte, platform::Clock::Tick now);
    // The length of the frame the buffer starts, once it is complete;
    // nothing while it is not, or while the frame is not one to answer.
    std::optional<size_t> CompleteFrame() const;
    void Accept(size_t length);
    // Executes the request; the reply's length in reply_ (0: none).
    size_t Execute(const uint8_t* request);
    size_t Exception(uint8_t code);
    void ShowRequest(const uint8_t* request, size_t length);
    void ShowReply(size_t length);

    std::vector<uint16_t> registers_;
    std::vector<uint8_t> coils_;
    std::array<uint8_t, kFrameBufferSize> buffer_{};
    size_t length_ = 0;
    std::optional<platform::Clock::Tick> lastByte_;
    std::array<uint8_t, kFrameBufferSize> reply_{};
};

}  // namespace modbus_slave
