#pragma once
// The desktop's "open" of a document, web page or mail address: the user's
// browser or mail program. Tests put an opener of their own in its place.
#include <QUrl>

#include <functional>

namespace platform::mfc {

// True when the desktop took the address.
bool ShellOpen(const QUrl& url);

// Whether something can take ShellOpen's addresses: the desktop's launcher
// (xdg-open) is installed, or an opener was put in its place.
bool ShellOpenerInstalled();

// Replaces the desktop for ShellOpen; an empty function restores it.
void SetShellOpener(std::function<bool(const QUrl&)> opener);

}  // namespace platform::mfc
