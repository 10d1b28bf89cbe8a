/*
 * Keeps what a program view needs from the application, capture engine, capture state, options and
 * document flags, along with whether trqmon is open and an optional callback that fills the
 * checksum menu.
 */
#include "analyzer/app/program_view_host.h"

namespace analyzer {

ProgramViewHost::ProgramViewHost(platform::mfc::CWinApp& app, CaptureEngine& engine, const CaptureState& state,
                                 const COptions& options, const DocumentFlags& flags, bool trqmonOpen,
                                 std::function<void(QMenu&)> checksumMenu)
    : app_(app),
      engine_(engine),
      state_(state),
      options_(options),
      flags_(flags),
      trqmonOpen_(trqmonOpen),
      checksumMenu_(std::move(checksumMenu))
{
}

void ProgramViewHost::BuildChecksumMenu(QMenu& menu)
{
    // The callback may be empty. In that case the menu is handed back unchanged.
    if (checksumMenu_)
        checksumMenu_(menu);
}

bool ProgramViewHost::OffersRelativeTimeZero() const
{
    const int type = options_.ConnectionType();
    // All three conditions must hold. For example, with trqmon closed the option is not offered,
    // even when the connection type is a monitor and timestamps are on.
    return trqmonOpen_ && (type == TYPE_INTERNAL_MONITOR || type == TYPE_EXTERNAL_MONITOR) && options_.Timestamps();
}

}  // namespace analyzer
