#pragma once
// Checksums that more than one protocol shares.
#include <cstddef>
#include <cstdint>

namespace decoders {

// The Modbus CRC-16: initial value 0xFFFF, reflected polynomial 0xA001, no
// final XOR. On the wire its low byte goes first.
uint16_t ModbusCrc16(const uint8_t* data, size_t count);
// Folds more bytes into a running Modbus CRC (start with 0xFFFF), for data
// that arrives in pieces.
uint16_t ModbusCrc16Update(uint16_t crc, const uint8_t* data, size_t count);

// The ones' complement sum of count bytes taken as 16-bit big-endian words,
// carries folded back (an odd last byte is padded with zero). A received IPv4
// header is valid when this is 0xFFFF (or 0); a header being built gets the
// complement of it as its checksum.
uint16_t InternetChecksum(const uint8_t* data, size_t count);

}  // namespace decoders
