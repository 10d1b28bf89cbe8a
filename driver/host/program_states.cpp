#include "program_states.h"

#include <cstddef>
#include <iterator>

namespace trzmon_host {

namespace {

using S = PortState;
using E = PortEvent;

// A port whose program has closed changes nothing on the line until the
// next open, as a real port that nobody has open. The kernel tells two
// opens (or closes) that come together as one: a program it did not tell of
// shows by what it does, and has the port from then on, until a close.
constexpr PortRow kRows[] = {
    {S::Closed, E::Open, kOpenLine, S::Open},
    {S::Closed, E::OpenBeside, kNothing, S::Closed},
    {S::Closed, E::CloseBeside, kNothing, S::Closed},
    {S::Closed, E::Close, kOpenLine | kSayShared | kForwardWhatIsLeft | kCloseLine, S::Closed},
    {S::Closed, E::Data, kOpenLine | kSayShared | kForward, S::Open},
    {S::Closed, E::Settings, kOpenLine | kSayShared | kApplySettings, S::Open},
    {S::Closed, E::Stop, kOpenLine | kSayShared | kStopLine, S::Open},
    {S::Closed, E::Start, kOpenLine | kSayShared | kStartLine, S::Open},
    {S::Closed, E::TimeOut, kNothing, S::Closed},
    {S::Closed, E::LineGone, kNothing, S::Closed},

    // A second program is let in, as a real port lets it in; the capture
    // cannot tell the two apart, and the host says so.
    {S::Open, E::Open, kNothing, S::Open},
    {S::Open, E::OpenBeside, kSayShared, S::Open},
    {S::Open, E::CloseBeside, kNothing, S::Open},
    {S::Open, E::Close,
     kTakeWhatIsLeft | kDropUnread | kEndOutputStop | kEndExclusive | kRenewNotice | kForwardWhatIsLeft |
         kCloseLine,
     S::Closed},
    {S::Open, E::Data, kForward, S::Open},
    {S::Open, E::Settings, kApplySettings, S::Open},
    {S::Open, E::Stop, kStopLine, S::Open},
    {S::Open, E::Start, kStartLine, S::Open},
    {S::Open, E::TimeOut, kLookAtSettings, S::Open},
    {S::Open, E::LineGone, kCloseLine | kHangUp, S::Closed},
};

constexpr std::size_t kStates = 2;
constexpr std::size_t kEvents = 10;
static_assert(std::size(kRows) == kStates * kEvents, "one row for each state and event");

constexpr bool InOrder()
{
    for (std::size_t at = 0; at < std::size(kRows); ++at)
        if (static_cast<std::size_t>(kRows[at].state) != at / kEvents ||
            static_cast<std::size_t>(kRows[at].event) != at % kEvents)
            return false;
    return true;
}
static_assert(InOrder(), "rows in the order of their state and event");

}  // namespace

const PortRow& RowFor(PortState state, PortEvent event)
{
    return kRows[static_cast<std::size_t>(state) * kEvents + static_cast<std::size_t>(event)];
}

const char* NameOf(PortState state)
{
    return state == PortState::Closed ? "closed" : "open";
}

const char* NameOf(PortEvent event)
{
    constexpr const char* kNames[] = {"open",         "open beside", "close beside", "close", "data",
                                      "settings call", "output stop", "output start", "time-out",
                                      "line gone"};
    return kNames[static_cast<std::size_t>(event)];
}

}  // namespace trzmon_host
