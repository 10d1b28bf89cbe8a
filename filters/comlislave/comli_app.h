#pragma once
// The "Comli Slave/Decoder/Master" inline plug-in: on a Comli line it
// answers as a slave from its own R (register) and M (bit) areas, only
// shows both directions as a decoder, or polls a slave for a block of words
// and a block of bits in turn as a master.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "inline_frame/inline_app.h"

namespace comli {

inline constexpr size_t kAreaSize = 65536;
inline constexpr size_t kFrameBufferSize = 300;
inline constexpr uint8_t STX = 0x02;
inline constexpr uint8_t ETX = 0x03;
inline constexpr uint8_t ACK = 0x06;
inline constexpr uint32_t kMaxSize = 0x40;
inline constexpr uint16_t kLastBitAddress = 0x3FFF;
inline constexpr uint16_t kRegisterBase = 0x4000;
// The highest register a '2' request can name: 0x4000 + 16 x 3071 = 0xFFF0.
inline constexpr uint32_t kLastWordsStart = 3071;
inline constexpr uint32_t kMaxWordsCount = kMaxSize / 2;
inline constexpr uint32_t kMaxBitsCount = kMaxSize * 8;
inline constexpr std::chrono::milliseconds kReplyLimit{2000};

enum Mode : uint32_t { kSlave = 0, kDecoder = 1, kMaster = 2 };

struct ComliSettings {
    uint32_t mode = kSlave;
    uint32_t pollInterval = 1000;
    uint32_t bitsStart = 0, bitsCount = 10;
    uint32_t wordsStart = 0, wordsCount = 10;
};

// A frame's fields, read from a complete, valid frame.
struct Frame {
    std::span<const uint8_t> bytes;
    uint8_t station = 0;
    char identity = 0;
    char type = 0;
    uint16_t address = 0;
    uint8_t size = 0;
    std::span<const uint8_t> data;
};

// A frame with its BCC: STX, station, identity, type, address, size, data,
// ETX, BCC.
std::vector<uint8_t> BuildFrame(uint8_t station, char identity, char type, uint16_t address, uint8_t size,
                                std::span<const uint8_t> data = {});
std::vector<uint8_t> BuildAck(char identity);
// A register's two bytes on the line: high byte first, each bit-reversed.
std::array<uint8_t, 2> EncodeRegister(uint16_t value);
uint16_t DecodeRegister(const uint8_t* bytes);

class ComliApp final : public inline_frame::InlineFilterApp {
public:
    explicit ComliApp(const platform::Clock& clock);
    ~ComliApp() override;

    ComliSettings comli;
    uint32_t replyTime = 0;

    uint16_t& R(size_t n) { return r_[n]; }
    uint8_t& M(size_t n) { return m_[n]; }

    void ExtendDialog(inline_frame::InlineFilterDialog& dialog) override;
    void StoreDialogValues(inline_frame::InlineFilterDialog& dialog) override;
    void ResetCounters() override;
    void RefreshDialog(inline_frame::InlineFilterDialog& dialog) override;

protected:
    void ReadSettings(const inline_frame::SettingsKey& key) override;
    void WriteSettings(const inline_frame::SettingsKey& key) override;
    void OnReceive(std::span<const uint8_t> bytes) override;
    void OnIdleWork() override;

private:
    void Take(uint8_t byte);
    // Shows the collected bytes up to the next STX among them and takes
    // the rest again from there.
    void Drop(uint32_t attribute);
    void ShowNoise();
    void OnFrame(const Frame& frame);
    // The slave's reply, or nothing when the request has none.
    std::optional<std::vector<uint8_t>> Answer(const Frame& request);
    bool ShowRequestText(const Frame& frame, uint32_t header, uint32_t values);
    bool ShowReplyText(const Frame& frame);
    void ShowSlaveTexts(const Frame& request, const std::vector<uint8_t>& reply);
    void ShowRaw(std::span<const uint8_t> bytes, uint32_t attribute);
    void Poll();
    void ApplyModeToDialog(inline_frame::InlineFilterDialog& dialog) const;

    std::vector<uint16_t> r_;
    std::vector<uint8_t> m_;
    std::array<uint8_t, kFrameBufferSize> buffer_{};
    size_t length_ = 0;
    size_t expected_ = 0;
    // Bytes received outside any frame since the last one was shown.
    std::vector<uint8_t> noise_;
    bool isReply_ = false;
    std::optional<platform::Clock::Tick> lastValidFrame_, previousRequest_, previousFrame_, lastPoll_;
    bool replyReceived_ = true;
    bool wordsNext_ = true;
    char lastIdentity_ = 0;
};

}  // namespace comli
