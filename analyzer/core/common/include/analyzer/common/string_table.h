#pragma once
// The analyzer's string table: user texts by numeric id, so that a language
// library can later carry the same ids in another language.
#include <string>

namespace analyzer {

// Ids the core refers to by name.
namespace ids {
inline constexpr int kNone = 221;
inline constexpr int kProgramError = 143;        // "Program error   -   "
inline constexpr int kUnknownError = 252;        // "Unknown error 0x%08x (%d) "
inline constexpr int kChoiceListEnd = 266;       // "Error": ends a choice list
inline constexpr int kChoiceNotOffered = 341;    // "This is not a text.": a choice not offered now
inline constexpr int kDataBits7 = 293;
inline constexpr int kDataBits8 = 294;
inline constexpr int kPort2Caption = 335;
inline constexpr int kPort1Caption = 336;
inline constexpr int kTypeSerial = 104;
inline constexpr int kTypeEthernet = 106;
inline constexpr int kTypeSerialMonitor = 238;
inline constexpr int kTypeInternalMonitor = 340;
inline constexpr int kTypeExternalMonitor = 334;
inline constexpr int kClient = 182;
}  // namespace ids

// The entry `id`, cut to its first 99 characters as the fixed 100-character
// buffer of the resource call allows; empty when there is no such entry.
std::string LoadResString(int id);

}  // namespace analyzer
