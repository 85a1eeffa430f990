// The pointer over the window's client area: the hand over what answers a click, the arrow
// elsewhere. Window thread only, from WM_SETCURSOR.
#pragma once

namespace gui::win32 {

// Sets the hand or the arrow: the system's shared cursors (LoadCursorW without a module),
// loaded once and never destroyed. False, with the cursor unchanged, when the system has
// no such cursor: WM_SETCURSOR then goes on to the default procedure, which sets the
// class's arrow rather than leave no cursor at all.
bool SetPointerCursor(bool hand);

}  // namespace gui::win32
