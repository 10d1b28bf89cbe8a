#pragma once
// Turning the monitor drivers' record streams into capture items: data bytes
// with their direction, one-byte event codes, or event texts, as the option
// "Monitor" asks. `trzmon` hands out MonitorRecord entries (type, length,
// data); the replacement serial driver hands out TrqMonRecord entries (type
// with a port bit, a time-stamp count, a payload fixed by the type).
#include "analyzer/common/data_attr.h"
#include "analyzer/common/timestamp.h"
#include "driver/monitor_protocol.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace analyzer {

// Values of the option "Monitor".
enum MonitorForm : int {
    MONITOR_DATA_ONLY = 0,
    MONITOR_DATA_AND_EVENTS = 1,
    MONITOR_EVENT_TEXTS = 2,
};

enum TrqMonRecordType : std::uint8_t {
    TRQREC_PORT_OPENED = 1,
    TRQREC_RX_BYTE = 2,
    TRQREC_TX_BYTE = 3,
    TRQREC_PORT_CLOSED = 4,
    TRQREC_BAUDRATE_SET = 6,
    TRQREC_PORT_PARAMETERS_SET = 7,
    TRQREC_BREAK_SET = 8,
    TRQREC_BREAK_CLEAR = 9,
    TRQREC_DTR_SET = 10,
    TRQREC_DTR_CLEAR = 11,
    TRQREC_RTS_SET = 12,
    TRQREC_RTS_CLEAR = 13,
    TRQREC_CTS_SET = 16,
    TRQREC_CTS_CLEAR = 17,
    TRQREC_DSR_SET = 18,
    TRQREC_DSR_CLEAR = 19,
    TRQREC_RI_SET = 20,
    TRQREC_RI_CLEAR = 21,
    TRQREC_DCD_SET = 22,
    TRQREC_DCD_CLEAR = 23,
};
inline constexpr std::size_t kTrqMonRecordHeaderSize = 9;
inline constexpr std::uint8_t kTrqMonPortBit = 0x80;

// The payload size of a TrqMonRecord type; -1 for a type without a known
// size, after which nothing in the buffer can be trusted to be in step.
int TrqMonPayloadSize(std::uint8_t type);

// The seven line-state words: -1 not yet seen, 0 clear, 1 set.
enum MonitorLine : int { LINE_BREAK, LINE_DTR, LINE_RTS, LINE_CTS, LINE_DSR, LINE_RI, LINE_DCD, kMonitorLineCount };
struct MonitorLineStates {
    std::array<int, kMonitorLineCount> state{-1, -1, -1, -1, -1, -1, -1};
    void Reset() { state.fill(-1); }
};

// Where the items go: AddMonitorRecord answers false when the capture
// document is full (then the decoder asks for the buffer-full notice and
// decodes no further); a damaged buffer is reported as one line.
class MonitorItemSink {
public:
    virtual ~MonitorItemSink() = default;
    // Length 0 takes a zero-terminated text.
    virtual bool AddMonitorRecord(const std::uint8_t* bytes, DataAttr attribute, std::uint32_t timeLow,
                                  std::uint32_t timeHigh, std::uint32_t length) = 0;
    virtual void PostBufferFull() = 0;
    // A line for the Status/Errors list: a damaged buffer, a port whose
    // device is gone.
    virtual void ReportError(const std::string& text) = 0;
};

// What the decoders read at every call.
struct MonitorDecodeSettings {
    int monitor = MONITOR_DATA_ONLY;  // option "Monitor"
    bool timestamps = false;          // option "Timestamps"
    std::string portName;             // the text of option "Port", such as "COM3"
    bool portSwap = false;            // external monitor: which side is which
    std::uint64_t tscRate = 0;        // counter ticks per second, 0 when unknown
    Timestamp clockBase = 0;
};

inline constexpr DataAttr kEventTextAttr = ATTR_INFO | ATTR_DIR_COLOUR | ATTR_NEW_ROW | ATTR_SENT;
inline constexpr DataAttr kPairEventTextAttr = ATTR_INFO | ATTR_DIR_COLOUR | ATTR_NEW_ROW;

// "* %s, %d, %s" with parity, word length and stop bits; an unknown parity
// is `unknownParity`.
std::string LineParameterText(std::uint8_t stopBits, std::uint8_t parity, std::uint8_t wordLength,
                               const char* unknownParity);

void DecodeTrzMonRecords(const MonitorDecodeSettings& settings, MonitorItemSink& sink, const std::uint8_t* bytes,
                         std::size_t count);
void DecodeTrqMonRecords(const MonitorDecodeSettings& settings, MonitorLineStates& lines, MonitorItemSink& sink,
                         const std::uint8_t* bytes, std::size_t count);
void DecodeTrqMonPairRecords(const MonitorDecodeSettings& settings, MonitorLineStates& lines, MonitorItemSink& sink,
                             const std::uint8_t* bytes, std::size_t count);

}  // namespace analyzer
