/*
 * Decides the enabled and checked state of frame commands from a snapshot of program state. A
 * nullopt result means this rule has nothing to say about the id.
 */
#include "analyzer/ui/frame/command_rules.h"

#include "analyzer/capture/capture_options.h"
#include "analyzer/common/resource_ids.h"
#include "platform/mfc/command.h"

namespace analyzer {

namespace mfc = platform::mfc;

bool SendRuleHolds(const CommandState& s)
{
    // Sending needs an active, connected document and a selected message length of zero or more.
    if (!s.activeDocument || !s.connected || s.selectedMessageLength < 0)
        return false;
    if (s.type == TYPE_SERIAL)
        return true;
    // An Ethernet line also needs a client or at least one counted client; any other type never
    // allows sending.
    return s.type == TYPE_ETHERNET && (s.client || s.clients > 0);
}

bool TerminalModeAvailable(int type)
{
    return type == TYPE_SERIAL || type == TYPE_ETHERNET;
}

std::optional<CommandUi> FrameCommandRule(unsigned id, const CommandState& s)
{
    // Checksum ids form a range that is always enabled, and the id whose offset equals
    // checksumType is checked: with checksumType 2, ID_CHECKSUM_FIRST + 2 is checked.
    if (id >= ID_CHECKSUM_FIRST && id <= ID_CHECKSUM_LAST)
        return CommandUi{true, static_cast<int>(id - ID_CHECKSUM_FIRST) == s.checksumType};
    switch (id) {
    case ID_SHOW_SEND_TREE:
    case ID_SHOW_SEND_DATA:
    case ID_SHOW_STATUS_TAB:
    case ID_SHOW_OPTIONS_TAB:
    case ID_SHOW_CONTROL_TAB:
    case ID_SHOW_DISPLAY_TAB:
    case ID_SHOW_FILTER_TAB:
    case ID_SHOW_INFO_TAB:
        // These show commands take a default-built CommandUi.
        return CommandUi{};
    case mfc::ID_EDIT_CLEAR_ALL:
        return CommandUi{s.captureDocumentBytes > 0, {}};
    case ID_VIEW_SERIAL_STATUS:
        // The serial status item is checked only when it is also enabled.
        return CommandUi{s.type == TYPE_SERIAL, s.type == TYPE_SERIAL && s.showSerialStatusBar};
    case ID_VIEW_WORKSPACE:
        return CommandUi{true, s.workspaceVisible};
    case ID_VIEW_INFO_BAR:
        return CommandUi{true, s.infoVisible};
    case mfc::ID_VIEW_TOOLBAR:
        return CommandUi{true, s.toolbarVisible};
    case mfc::ID_VIEW_STATUS_BAR:
        return CommandUi{true, s.statusBarVisible};
    case ID_FOCUS_VIEW:
        return CommandUi{s.activeView, {}};
    case ID_SEND:
        return CommandUi{SendRuleHolds(s), {}};
    case ID_SEND_REPEATEDLY:
        return CommandUi{SendRuleHolds(s), s.repeating};
    case ID_RUN_THROUGH_FILTER:
        return CommandUi{s.activeDocument && s.activeDocumentBytes > 0, {}};
    case ID_TERMINAL_MODE:
        return CommandUi{TerminalModeAvailable(s.type), s.terminalMode};
    default:
        return std::nullopt;
    }
}

}  // namespace analyzer
