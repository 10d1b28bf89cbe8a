#pragma once
// The analyzer's string and command ids that more than one file refers to.
// An id used by one file alone may stay beside its use; once a second file
// needs it, it moves here, so that no id number is typed twice.

namespace analyzer {

// String table ids.
namespace ids {
inline constexpr int kTypeSerial = 104;
inline constexpr int kTypeEthernet = 106;
inline constexpr int kDisconnect = 119;          // "&Disconnect\tF4"
inline constexpr int kConnect = 120;             // "&Connect\tF4"
inline constexpr int kProgramError = 143;        // "Program error   -   "
inline constexpr int kClient = 182;
inline constexpr int kNone = 221;
inline constexpr int kTypeSerialMonitor = 238;
inline constexpr int kUnknownError = 252;        // "Unknown error 0x%08x (%d) "
inline constexpr int kChoiceListEnd = 266;       // "Error": ends a choice list
inline constexpr int kDataBits7 = 293;
inline constexpr int kDataBits8 = 294;
inline constexpr int kDocumentFull = 324;        // "Document buffer is full."
inline constexpr int kTypeExternalMonitor = 334;
inline constexpr int kPort2Caption = 335;
inline constexpr int kPort1Caption = 336;
inline constexpr int kTypeInternalMonitor = 340;
inline constexpr int kChoiceNotOffered = 341;    // "This is not a text.": a choice not offered now
}  // namespace ids

// Command ids of the analyzer's own commands; the framework's standard
// commands (File, Exit) are in platform/mfc/command.h.
inline constexpr unsigned ID_CONNECT = 32775;

}  // namespace analyzer
