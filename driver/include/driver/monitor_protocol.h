#pragma once
// What the monitor driver and its reader agree on: the control codes of the
// control device and the records a read hands out.
//
// A read returns whole records back to back, packed and little-endian:
//
//   01 00 00 00  00 00 00 00                  type 1 (port opened), length 0
//   03 00 00 00  02 00 00 00  41 42           type 3 (sent), length 2, "AB"
//   06 00 00 00  04 00 00 00  80 25 00 00     type 6 (baud rate), 9600
#include <cstdint>

namespace trzmon {

// Device type 0x1001, METHOD_BUFFERED, FILE_ANY_ACCESS.
constexpr std::uint32_t IOCTL_MONITOR_START = 0x10012004;  // input: u32 COM number 1 to 32
constexpr std::uint32_t IOCTL_MONITOR_STOP = 0x10012008;
constexpr std::uint32_t IOCTL_MONITOR_READ = 0x1001200C;   // output: at least MONITOR_READ_BUFFER_SIZE

enum MonitorRecordType : std::int32_t {
    MONREC_PORT_OPENED = 1,
    MONREC_RX_DATA = 2,
    MONREC_TX_DATA = 3,
    MONREC_PORT_CLOSED = 4,
    MONREC_BAUDRATE_SET = 6,          // data: u32 baud rate
    MONREC_PORT_PARAMETERS_SET = 7,   // data: stop bits, parity, word length
    MONREC_BREAK_SET = 8,
    MONREC_DTR_SET = 9,
    MONREC_DTR_CLEAR = 10,
    MONREC_RTS_SET = 11,
    MONREC_RTS_CLEAR = 12,
    MONREC_XOFF_SET = 13,
    MONREC_XON_SET = 14,
    // data: u32 NTSTATUS. The port answered a request with it because its
    // device is gone (unplugged, its far end closed); once, until the port
    // works again. Readers that know only the types above skip it.
    MONREC_PORT_ERROR = 15,
    // data: u32 bytes of sent and received data, u32 other records. The
    // reader's buffer was full and these were dropped here; written once
    // the reader has made room, between the records before and after the
    // gap. Readers that know only the types above skip it.
    MONREC_DATA_LOST = 16,
    // data: u32 NTSTATUS, u32 count. A write's bytes are recorded as sent
    // when they are handed to the port; the port then failed the write with
    // that status (success: it took only part of it), and the last count
    // bytes of that record did not go out. Readers that know only the types
    // above skip it.
    MONREC_TX_UNSENT = 17,
};

constexpr std::uint32_t MONITOR_RECORD_HEADER_SIZE = 8;
// The records of one block never take more than this.
constexpr std::uint32_t MONITOR_BLOCK_RECORD_LIMIT = 0xFFF2;
// The longest data one record carries; a longer read or write on the line
// is handed out as several records of the same type, in order.
constexpr std::uint32_t MONITOR_MAX_RECORD_DATA = MONITOR_BLOCK_RECORD_LIMIT - MONITOR_RECORD_HEADER_SIZE;
// The smallest output buffer a read accepts.
constexpr std::uint32_t MONITOR_READ_BUFFER_SIZE = 0xFFF3;
// Blocks of one reader's buffer: about 1 MiB of records wait for it.
constexpr std::uint32_t MONITOR_MAX_BLOCKS = 16;
constexpr std::uint32_t MONITOR_MAX_PORTS = 32;

}  // namespace trzmon
