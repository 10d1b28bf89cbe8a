#pragma once
// What a published port does for the programs that open it, as one table:
// for each state of the port and each event, what is done and the state
// after. The port's code only looks rows up and does what they say, so that
// each rule is a row a test can name.
//
// The kernel tells of each open and close of the pseudo-terminal's program
// side; the port counts them (a program beside another is told apart from
// the first and the last). The data, the notices of a settings call and of
// an output stop or start come from the pseudo-terminal's master; a time-out
// is the look at the settings of a program that switched their notice off;
// the line's device can go away.
#include <cstdint>

namespace trzmon_host {

enum class PortState : std::uint8_t {
    Closed,  // no program has the port
    Open,    // one program has it, or more, which are then shown as one
};

enum class PortEvent : std::uint8_t {
    Open,         // the first program opened the port
    OpenBeside,   // a further one opened it while one has it
    CloseBeside,  // one of several closed it
    Close,        // the last one closed it
    Data,         // the program wrote
    Settings,     // the program made a settings call (its notice)
    Stop,         // the program stopped its output (tcflow TCOOFF)
    Start,        // and started it again
    TimeOut,      // a look at the settings of a program that switched their notice off
    LineGone,     // the device behind the port went away
};

// What is done, in this order. The first group is done by the thread that
// takes the kernel's notice, the moment it takes it, before it takes any
// later open: what is left of the program that closed is then its own,
// whoever opens the port next. The rest is done by the port's thread, in
// the order of the events.
enum PortAction : std::uint32_t {
    kNothing = 0,
    // At the notice of the last close: what the program wrote and its
    // settings calls still waiting in the pseudo-terminal are taken, with
    // the settings it left; the line's bytes it did not read are dropped;
    // an output stop it left is ended, its exclusive use (TIOCEXCL) ended
    // and the settings notice set again, so that the next program finds the
    // port as a real port's last close leaves it (settings kept, stops and
    // marks ended).
    kTakeWhatIsLeft = 1u << 0,
    kDropUnread = 1u << 1,
    kEndOutputStop = 1u << 2,
    kRenewNotice = 1u << 3,
    // The port's thread.
    kOpenLine = 1u << 4,          // open the real port (recorded), hand it the program's flow control
    kSayShared = 1u << 5,         // say that two programs have the port and are shown as one
    kForward = 1u << 6,           // the program's bytes to the line
    kApplySettings = 1u << 7,     // bytes before it sent, then the call applied and recorded whole
    kLookAtSettings = 1u << 8,    // the settings that changed applied and recorded
    kStopLine = 1u << 9,          // XOFF; the program's bytes wait for its start
    kStartLine = 1u << 10,        // XON, and what waited goes out
    kForwardWhatIsLeft = 1u << 11,  // what was taken at the close goes out, its calls too; a stop ends
    kCloseLine = 1u << 12,        // the real port closed (recorded)
    kHangUp = 1u << 13,           // the program hung up, a fresh pseudo-terminal published
    kEndExclusive = 1u << 14,     // at the notice too (above)
};

constexpr std::uint32_t kAtTheNotice = kTakeWhatIsLeft | kDropUnread | kEndOutputStop | kEndExclusive | kRenewNotice;

struct PortRow {
    PortState state;
    PortEvent event;
    std::uint32_t actions;
    PortState next;
};

// The row for a state and an event; every pair has one.
const PortRow& RowFor(PortState state, PortEvent event);

const char* NameOf(PortState state);
const char* NameOf(PortEvent event);

}  // namespace trzmon_host
