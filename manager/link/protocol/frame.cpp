/*
 * Computes and checks the frame checksum: a byte-wise sum, modulo 256, of every character except
 * parentheses, written as two uppercase hex digits before the closing ")".
 */
#include "dvq/protocol/frame.h"

namespace dvq::protocol {

namespace {

bool isParenthesis(char c) { return c == '(' || c == ')'; }

constexpr char kHexDigits[] = "0123456789ABCDEF";

}  // namespace

std::uint8_t SomaCheck(std::string_view text)
{
    std::uint8_t sum = 0;
    for (char c : text)
        if (!isParenthesis(c))
            sum = static_cast<std::uint8_t>(sum + static_cast<unsigned char>(c));
    return sum;
}

std::string AdicionaCheck(std::string_view text)
{
    std::string frame;
    frame.reserve(text.size() + 4);
    frame.push_back('(');
    for (char c : text)
        if (!isParenthesis(c))
            frame.push_back(c);
    const std::uint8_t sum = SomaCheck(text);
    // "&T" sums to 38 + 84 = 122, sent as "(&T7A)".
    frame.push_back(kHexDigits[sum >> 4]);
    frame.push_back(kHexDigits[sum & 0x0F]);
    frame.push_back(')');
    return frame;
}

bool ValidaChecksum(std::string_view reply)
{
    if (reply.size() < 4)
        return false;
    // Rebuilds the frame from the characters between "(" and the checksum and compares; a
    // lowercase checksum or an inner parenthesis fails.
    return AdicionaCheck(reply.substr(1, reply.size() - 4)) == reply;
}

bool CheckResposta(std::string_view reply)
{
    // Only the outer parentheses are checked, not the checksum.
    return !reply.empty() && reply.front() == '(' && reply.back() == ')';
}

}  // namespace dvq::protocol
