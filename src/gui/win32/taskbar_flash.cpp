#include "gui/win32/taskbar_flash.h"

namespace gui::win32 {

void FlashTaskbar(HWND window) {
  FLASHWINFO flash{};
  flash.cbSize = sizeof(flash);
  flash.hwnd = window;
  flash.dwFlags = FLASHW_TRAY | FLASHW_TIMERNOFG;
  // No count and no rate: TIMERNOFG flashes until the foreground, at the default rate.
  flash.uCount = 0;
  flash.dwTimeout = 0;
  ::FlashWindowEx(&flash);
}

}  // namespace gui::win32
