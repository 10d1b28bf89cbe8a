#pragma once
// The desktop's "open" of a document, web page or mail address: the user's
// browser or mail program. Tests put an opener of their own in its place.
#include <QUrl>

#include <functional>
#include <string>

namespace platform::mfc {

// Why the launcher did not show an address, in words for the user.
using ShellOpenFailed = std::function<void(const std::string& why)>;

// Hands the address to the desktop's launcher (xdg-open); false when there
// is none. The launcher runs on while the window stays live; when it ends
// without having shown the address (no browser, the browser failed) or
// cannot be started, failed is called from the event loop with the reason.
bool ShellOpen(const QUrl& url, ShellOpenFailed failed = {});

// Whether something can take ShellOpen's addresses: the desktop's launcher
// (xdg-open) is installed, or an opener was put in its place.
bool ShellOpenerInstalled();

// Replaces the desktop for ShellOpen; an empty function restores it.
void SetShellOpener(std::function<bool(const QUrl&)> opener);

}  // namespace platform::mfc
