// The foreground lock's fallback: when Windows keeps the foreground for the program the user
// works in, the window's taskbar button flashes instead.
#pragma once

#include <windows.h>

namespace gui::win32 {

// FlashWindowEx with FLASHW_TRAY | FLASHW_TIMERNOFG: the taskbar button only, until the
// window comes to the foreground, at the caret's blink rate. The window may be shown or
// minimized. FlashWindowEx reports the caption's earlier state, never a failure, so
// nothing comes back.
void FlashTaskbar(HWND window);

}  // namespace gui::win32
