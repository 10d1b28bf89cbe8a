/*
 * Converts between hexadecimal digit text and bytes: the pair reader builds on the digit reader,
 * and the text converter builds on the pair reader.
 */
#include "analyzer/common/text_functions.h"

#include <vector>

namespace analyzer {

int HexDigitValue(int c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool ByteToHexText(char out[2], std::uint8_t byte)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    out[0] = kDigits[byte >> 4];
    out[1] = kDigits[byte & 0x0F];
    return true;
}

bool HexPairToByte(const char pair[2], std::uint8_t& byte)
{
    const int high = HexDigitValue(pair[0]);
    const int low = HexDigitValue(pair[1]);
    if (high < 0 || low < 0)
        return false;
    byte = static_cast<std::uint8_t>(high * 16 + low);
    return true;
}

bool HexTextToBytes(std::string& text)
{
    const std::size_t length = text.size();
    // A lone pair such as "41" is refused, while "41 " converts to one byte.
    if (length < 3)
        return false;
    // Every third character must be a separating space. A leading space
    // shifts the check by one, which then fails on the first pair.
    for (std::size_t i = text[0] == ' ' ? 3 : 2; i < length; i += 3)
        if (text[i] != ' ')
            return false;

    std::vector<std::uint8_t> bytes;
    bytes.reserve(length / 3 + 1);
    for (std::size_t i = 0; i < length; i += 3) {
        std::uint8_t byte = 0;
        // A trailing odd digit, as in "41 4", fails here, before the text is changed.
        if (i + 1 >= length || !HexPairToByte(&text[i], byte))
            return false;
        bytes.push_back(byte);
    }
    // The text is replaced only once every pair has parsed, so any failure leaves it untouched.
    text.assign(bytes.begin(), bytes.end());
    return true;
}

}  // namespace analyzer
