#pragma once
// Text helpers shared by the whole analyzer: error texts, hexadecimal byte
// texts and the one-line description of a captured byte.
#include <cstdint>
#include <string>

#include "analyzer/common/data_attr.h"

namespace analyzer {

// The system's text for an error number (an errno value), cut at its first
// carriage return or line feed; for a number the system has no text for, string
// 252 filled with the number in hexadecimal and its low 16 bits in decimal.
std::string SystemErrorText(std::uint32_t code);

// The value of one hexadecimal digit (either case); -1 for any other
// character.
int HexDigitValue(int c);

// The byte as two upper-case hexadecimal digits into out[0] and out[1], no
// terminator.
bool ByteToHexText(char out[2], std::uint8_t byte);

// Two hexadecimal digits (either case) into a byte; false, byte untouched,
// when either is not a digit.
bool HexPairToByte(const char pair[2], std::uint8_t& byte);

// Turns a text of hexadecimal pairs separated by single spaces ("41 42 43",
// optionally ending in a space) into the bytes it names, in place. A text of
// any other shape is left exactly as it was. Returns whether it converted.
bool HexTextToBytes(std::string& text);

// The description of one byte for tool tips and the status pane:
// "Byte 0x10 = 65 0x41 'A'", or the event's name for an event byte.
// dataAddressFormat is the option "Data address format": 0 hexadecimal,
// anything else decimal.
std::string FormatByteInfo(std::uint64_t index, std::uint8_t byte, DataAttr attribute, int dataAddressFormat);

}  // namespace analyzer
