#pragma once
// When the main frame's own commands are enabled and marked. The frame
// gathers what it knows into a CommandState at every idle update; the rules
// below decide from that alone, so that they read as one table.
#include <cstddef>
#include <cstdint>
#include <optional>

namespace analyzer {

struct CommandState {
    // The active child frame has an active view, and it a document.
    bool activeView = false;
    bool activeDocument = false;
    std::int32_t activeDocumentBytes = 0;
    // The document that receives captured data; -1 when there is none.
    std::int32_t captureDocumentBytes = -1;

    bool connected = false;
    int type = 0;          // "Type"
    int protocol = 0;      // "Protocol": 0 TCP, 1 UDP
    bool client = false;   // "Server/Client" is the client
    std::size_t clients = 0;
    // The message selected in the send tree: its byte count, -1 for none.
    std::int32_t selectedMessageLength = -1;
    bool repeating = false;
    bool terminalMode = false;

    bool showSerialStatusBar = true;
    bool workspaceVisible = false;
    bool infoVisible = false;
    bool toolbarVisible = false;
    bool statusBarVisible = false;
    int checksumType = 0;
};

struct CommandUi {
    bool enabled = true;
    std::optional<bool> checked;
    bool operator==(const CommandUi&) const = default;
};

// Send and Send Repeatedly: a document to show what goes out, a line that
// is up and can take it, and a message chosen (an empty one counts).
bool SendRuleHolds(const CommandState& state);
// Terminal mode is offered for the lines the user types on: serial and
// Ethernet send/receive.
bool TerminalModeAvailable(int type);
// The rule of one of the frame's own commands; none for a command the frame
// does not decide.
std::optional<CommandUi> FrameCommandRule(unsigned id, const CommandState& state);

}  // namespace analyzer
