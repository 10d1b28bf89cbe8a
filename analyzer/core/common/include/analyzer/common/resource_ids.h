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
inline constexpr int kUntitledWorkspace = 123;   // "untitled.trz"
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
inline constexpr unsigned ID_VIEW_SERIAL_STATUS = 32773;   // "Stat&us Serial Port"
inline constexpr unsigned ID_CONNECT = 32775;
inline constexpr unsigned ID_EDIT_MARK_ALL = 32782;
inline constexpr unsigned ID_EDIT_FIND_NEXT = 32784;
inline constexpr unsigned ID_EDIT_FIND_PREVIOUS = 32785;
inline constexpr unsigned ID_SEND = 32786;
inline constexpr unsigned ID_TREE_NEW_GROUP = 32799;
inline constexpr unsigned ID_TREE_NEW_MESSAGE = 32800;
inline constexpr unsigned ID_TREE_RENAME = 32801;             // F2, no menu
inline constexpr unsigned ID_VIEW_WORKSPACE = 32803;
inline constexpr unsigned ID_WORKSPACE_OPEN = 32808;          // "Open Messages..."
inline constexpr unsigned ID_WORKSPACE_SAVE_AS = 32809;       // "Save Messages As..."
inline constexpr unsigned ID_WORKSPACE_SAVE = 32810;          // "Save Messages"
inline constexpr unsigned ID_FOCUS_VIEW = 32811;              // Esc, no menu
inline constexpr unsigned ID_SHOW_SEND_TREE = 32812;          // Alt+1
inline constexpr unsigned ID_SHOW_SEND_DATA = 32813;          // Alt+2
inline constexpr unsigned ID_SHOW_OPTIONS_TAB = 32818;        // Alt+4
inline constexpr unsigned ID_SHOW_STATUS_TAB = 32819;         // Alt+3
inline constexpr unsigned ID_SHOW_CONTROL_TAB = 32820;        // Alt+5
inline constexpr unsigned ID_SEND_REPEATEDLY = 32822;
inline constexpr unsigned ID_WORKSPACE_NEW = 32823;           // "New Messages"
inline constexpr unsigned ID_SHOW_DISPLAY_TAB = 32827;        // Alt+6
inline constexpr unsigned ID_ASCII_TABLE = 32828;
inline constexpr unsigned ID_LANGUAGE = 32829;
inline constexpr unsigned ID_HELP_INDEX = 32830;              // F1
inline constexpr unsigned ID_OPTIONS = 32833;
inline constexpr unsigned ID_TREE_DELETE = 32834;             // send tree menu "&Delete\tDel"
inline constexpr unsigned ID_TREE_RENAME_ITEM = 32835;        // send tree menu "&Rename\tF2"
inline constexpr unsigned ID_CHECKSUM_FIRST = 32836;          // SUM8; the twelve types follow in menu order
inline constexpr unsigned ID_CHECKSUM_LAST = 32847;           // LRC16 (XOR) big endian
inline constexpr unsigned ID_EXPORT = 32848;
inline constexpr unsigned ID_SHOW_FILTER_TAB = 32849;         // Alt+7
inline constexpr unsigned ID_RUN_THROUGH_FILTER = 32850;      // F6
inline constexpr unsigned ID_COPY_CHECKSUM = 32851;
inline constexpr unsigned ID_TERMINAL_MODE = 32852;           // F7
inline constexpr unsigned ID_SHOW_INFO_TAB = 32853;           // Alt+8
inline constexpr unsigned ID_SET_TIME_ZERO = 32854;           // "Set cursor pos as rel. time 0"
inline constexpr unsigned ID_VIEW_INFO_BAR = 32855;

}  // namespace analyzer
