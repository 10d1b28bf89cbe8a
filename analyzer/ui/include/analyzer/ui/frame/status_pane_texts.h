#pragma once
// The texts of the status panes and of the information bar's times, from
// the options, the connection and the focused data view.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace analyzer {

class CCommData;
class COptions;

// Pane 1: the connection type; none for a type without a name (the pane
// keeps its text).
std::optional<std::string> ConnectionTypePaneText(int type);

// Pane 3: the connection state.
std::string ConnectionStatePaneText(int type, int protocol, bool connected, std::size_t clients);

// One piece of pane 4: the option it shows and its text.
struct PortPanePiece {
    int option;
    std::string text;
};
// Pane 4's pieces, joined by ":" (Ethernet shows one piece of its own).
std::vector<PortPanePiece> PortPanePieces(const COptions& options);
std::string PortPaneText(const COptions& options);

// Pane 2 for a focused data view. rowStart: the start of the caret row, none
// when the row lies outside the store's rows. anchor and active: the
// selection's two ends as byte indexes; column: the caret's column.
// checksum: one or two bytes of the selection's checksum, or none.
struct CaretPaneInput {
    bool hexAddresses = true;
    std::optional<std::int64_t> rowStart;
    std::int64_t caretColumn = 0;
    std::int64_t anchor = 0;
    std::int64_t active = 0;
    std::int64_t count = 0;
    std::vector<std::uint8_t> checksum;
};
std::string CaretPaneText(const CaretPaneInput& input);

// The delta time of the information bar: the selection's span from its first
// byte to its last, or the caret byte's time since the byte before it.
// None when a time is missing or the caret stands on byte 0.
std::optional<std::int64_t> DeltaTime(const CCommData& store, std::int64_t lo, std::int64_t hi, std::int64_t caret);

}  // namespace analyzer
