#pragma once
// The controller frame: "(" + body + checksum + ")". The checksum is the 8-bit
// sum of the body's character codes as two upper-case hexadecimal digits, e.g.
//
//     (  ?  A  8  0  )       body "?A": 0x3F + 0x41 = 0x80
//
// Parentheses never belong to a body: the controller takes the first ")" as
// the end of the frame, so AdicionaCheck drops them wherever they appear.
#include <cstdint>
#include <string>
#include <string_view>

namespace dvq::protocol {

// The sum of the body's character codes, carries dropped; "(" and ")" do not
// count.
std::uint8_t SomaCheck(std::string_view text);

// "(" + text without its parentheses + SomaCheck as two upper-case hex
// digits + ")".
std::string AdicionaCheck(std::string_view text);

// True when the reply carries the checksum of its own body: AdicionaCheck of
// characters 2 to length - 3 gives the reply back unchanged.
bool ValidaChecksum(std::string_view reply);

// True when the reply is not empty, begins with "(" and ends with ")".
bool CheckResposta(std::string_view reply);

}  // namespace dvq::protocol
