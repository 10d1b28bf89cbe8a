#include "analyzer/common/event_code.h"
#include "analyzer/common/text_functions.h"

#include <cstdio>

namespace analyzer {
namespace {

// Values shown without the character: those that would break the line or the
// tool tip, and '&', which the menus and tips take as an accelerator mark.
bool ShownWithoutCharacter(std::uint8_t byte)
{
    switch (byte) {
    case 0: case 9: case 10: case 13: case 30: case 31: case 38:
        return true;
    default:
        return false;
    }
}

// The byte as the character the display font shows for it: the byte values
// taken as Latin-1 code points, written in UTF-8.
std::string ByteAsCharacter(std::uint8_t byte)
{
    if (byte < 0x80)
        return std::string(1, static_cast<char>(byte));
    return {static_cast<char>(0xC0 | (byte >> 6)), static_cast<char>(0x80 | (byte & 0x3F))};
}

}  // namespace

std::string FormatByteInfo(std::uint64_t index, std::uint8_t byte, DataAttr attribute, int dataAddressFormat)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, dataAddressFormat == 0 ? "Byte 0x%llX = " : "Byte %llu = ",
                  static_cast<unsigned long long>(index));
    std::string text(buffer);
    if (IsEventByte(attribute)) {
        EventCodeName(text, byte);
        return text;
    }
    std::snprintf(buffer, sizeof buffer, "%u 0x%02X", static_cast<unsigned>(byte), static_cast<unsigned>(byte));
    text += buffer;
    if (!ShownWithoutCharacter(byte))
        text += " '" + ByteAsCharacter(byte) + "'";
    return text;
}

}  // namespace analyzer
