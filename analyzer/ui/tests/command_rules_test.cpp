// The rules that enable and mark the main frame's own commands, as one
// table over the situations the user meets: no document, an empty document,
// a connected serial document with a message chosen, an Ethernet server
// with and without clients.
#include "analyzer/capture/capture_options.h"
#include "analyzer/common/resource_ids.h"
#include "analyzer/ui/frame/command_rules.h"
#include "platform/mfc/command.h"

#include <gtest/gtest.h>

namespace analyzer {
namespace {

namespace mfc = platform::mfc;

CommandState NoDocument()
{
    // A default-constructed state, which the table treats as no document open.
    return {};
}

CommandState EmptyDocument()
{
    CommandState s;
    // The view and the document are active but nothing is captured. The capture byte count here is
    // -1, while the connected case sets both byte counts to 12 and enables Clear.
    s.activeView = s.activeDocument = true;
    s.captureDocumentBytes = -1;
    return s;
}

CommandState ConnectedSerialDocument()
{
    CommandState s = EmptyDocument();
    s.connected = true;
    s.type = TYPE_SERIAL;
    s.activeDocumentBytes = 12;
    s.captureDocumentBytes = 12;
    // 3 means a three-byte message is chosen in the send tree. -1 means none is chosen, and 0
    // means an empty message.
    s.selectedMessageLength = 3;
    return s;
}

CommandState EthernetServer(std::size_t clients)
{
    // Built on the connected serial state, so only the type, the server role and the client count
    // differ. Send follows the count: off at 0 clients, on at 2.
    CommandState s = ConnectedSerialDocument();
    s.type = TYPE_ETHERNET;
    s.client = false;
    s.clients = clients;
    return s;
}

TEST(CommandRules, EnablingFollowsTheSituation)
{
    const struct {
        const char* situation;
        CommandState state;
        bool send, runFilter, clear, focusView, terminal;
    } cases[] = {
        {"no document", NoDocument(), false, false, false, false, true},
        {"empty document", EmptyDocument(), false, false, false, true, true},
        {"connected serial document", ConnectedSerialDocument(), true, true, true, true, true},
        {"Ethernet server, no client", EthernetServer(0), false, true, true, true, true},
        {"Ethernet server, two clients", EthernetServer(2), true, true, true, true, true},
    };
    for (const auto& c : cases) {
        // The arrow relies on FrameCommandRule giving a rule for each of these ids. For ids the
        // frame does not decide it gives none.
        EXPECT_EQ(FrameCommandRule(ID_SEND, c.state)->enabled, c.send) << c.situation;
        EXPECT_EQ(FrameCommandRule(ID_SEND_REPEATEDLY, c.state)->enabled, c.send) << c.situation;
        EXPECT_EQ(FrameCommandRule(ID_RUN_THROUGH_FILTER, c.state)->enabled, c.runFilter) << c.situation;
        EXPECT_EQ(FrameCommandRule(mfc::ID_EDIT_CLEAR_ALL, c.state)->enabled, c.clear) << c.situation;
        EXPECT_EQ(FrameCommandRule(ID_FOCUS_VIEW, c.state)->enabled, c.focusView) << c.situation;
        EXPECT_EQ(FrameCommandRule(ID_TERMINAL_MODE, c.state)->enabled, c.terminal) << c.situation;
        // The tab commands are walked as consecutive ids from ID_SHOW_SEND_TREE to
        // ID_SHOW_SEND_DATA. They are enabled in every situation, including when no document is
        // open.
        for (unsigned tab = ID_SHOW_SEND_TREE; tab <= ID_SHOW_SEND_DATA; ++tab)
            EXPECT_TRUE(FrameCommandRule(tab, c.state)->enabled) << c.situation;
    }
}

TEST(CommandRules, SendingNeedsALineThatCanTakeIt)
{
    // Each case starts from a state that can send and changes one field, so a refusal points at
    // that field alone.
    const auto with = [](auto change) {
        CommandState s = ConnectedSerialDocument();
        change(s);
        return s;
    };
    const struct {
        const char* what;
        CommandState state;
        bool enabled;
    } cases[] = {
        {"an empty message counts", with([](CommandState& s) { s.selectedMessageLength = 0; }), true},
        {"no message chosen", with([](CommandState& s) { s.selectedMessageLength = -1; }), false},
        {"not connected", with([](CommandState& s) { s.connected = false; }), false},
        {"no active document", with([](CommandState& s) { s.activeDocument = false; }), false},
        {"Ethernet client", with([](CommandState& s) {
             // A client sends without any client count: clients keeps whatever the connected
             // serial state left in it.
             s.type = TYPE_ETHERNET;
             s.client = true;
         }),
         true},
        {"monitor", with([](CommandState& s) { s.type = TYPE_MONITOR; }), false},
        {"internal monitor", with([](CommandState& s) { s.type = TYPE_INTERNAL_MONITOR; }), false},
        {"external monitor", with([](CommandState& s) { s.type = TYPE_EXTERNAL_MONITOR; }), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SendRuleHolds(c.state), c.enabled) << c.what;
}

TEST(CommandRules, MarksShowTheStateTheyName)
{
    CommandState s = ConnectedSerialDocument();
    s.repeating = true;
    s.terminalMode = true;
    s.workspaceVisible = true;
    s.infoVisible = false;
    s.checksumType = 7;
    // CommandUi compares as {enabled, checked}. The repeat, terminal and workspace items are
    // checked from their flags, and the info bar item is left unchecked.
    EXPECT_EQ(*FrameCommandRule(ID_SEND_REPEATEDLY, s), (CommandUi{true, true}));
    EXPECT_EQ(*FrameCommandRule(ID_TERMINAL_MODE, s), (CommandUi{true, true}));
    EXPECT_EQ(*FrameCommandRule(ID_VIEW_WORKSPACE, s), (CommandUi{true, true}));
    EXPECT_EQ(*FrameCommandRule(ID_VIEW_INFO_BAR, s), (CommandUi{true, false}));
    // The checksum ids are taken as consecutive. The one at offset checksumType, here 7, is the
    // only checked one.
    for (unsigned id = ID_CHECKSUM_FIRST; id <= ID_CHECKSUM_LAST; ++id)
        EXPECT_EQ(*FrameCommandRule(id, s)->checked, id == ID_CHECKSUM_FIRST + 7) << id;

    // The serial status bar's item belongs to serial send/receive alone.
    for (const int type : {0, 1, 2, 3, 4}) {
        for (const bool chosen : {true, false}) {
            s.type = type;
            s.showSerialStatusBar = chosen;
            const CommandUi ui = *FrameCommandRule(ID_VIEW_SERIAL_STATUS, s);
            // Only type 0 enables the item. It is checked only when the type is 0 and the item is
            // also chosen; for other types showSerialStatusBar makes no difference.
            EXPECT_EQ(ui.enabled, type == 0) << type;
            EXPECT_EQ(*ui.checked, type == 0 && chosen) << type;
        }
    }
}

TEST(CommandRules, TerminalModeIsOfferedForTheLinesUsersTypeOn)
{
    for (const int type : {0, 1, 2, 3, 4, 7}) {
        CommandState s;
        s.type = type;
        // Only types 0 and 1 offer terminal mode, even from a default state with no document.
        EXPECT_EQ(FrameCommandRule(ID_TERMINAL_MODE, s)->enabled, type == 0 || type == 1) << type;
    }
}

TEST(CommandRules, OtherCommandsAreNotTheFramesToDecide)
{
    // No rule comes back for these ids, even in a connected state with a message chosen, so they
    // are left to the other command targets.
    for (const unsigned id : {ID_CONNECT, mfc::ID_EDIT_COPY, ID_EXPORT, ID_COPY_CHECKSUM, mfc::ID_FILE_NEW})
        EXPECT_FALSE(FrameCommandRule(id, ConnectedSerialDocument())) << id;
}

}  // namespace
}  // namespace analyzer
