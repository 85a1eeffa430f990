#include "gui/win32/pointer_cursor.h"

#include <windows.h>

namespace gui::win32 {

bool SetPointerCursor(bool hand) {
  static const HCURSOR kHand = ::LoadCursorW(nullptr, IDC_HAND);
  static const HCURSOR kArrow = ::LoadCursorW(nullptr, IDC_ARROW);
  const HCURSOR cursor = hand ? kHand : kArrow;
  // SetCursor(nullptr) would take the cursor off the screen.
  if (cursor == nullptr) return false;
  ::SetCursor(cursor);
  return true;
}

}  // namespace gui::win32
