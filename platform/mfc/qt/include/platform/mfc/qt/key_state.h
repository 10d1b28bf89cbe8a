#pragma once
// The state of a key at this moment, read from the display server without
// taking any message out of the program's queue, so that a long loop on the
// window thread can look at it without running other work in between.
namespace platform::mfc {

// Whether the Esc key is held now; false where the display cannot tell
// (no X11 display, as under the offscreen platform).
bool IsEscapeKeyDown();

}  // namespace platform::mfc
