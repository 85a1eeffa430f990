#include "gui/tray_events.h"

#include <gtest/gtest.h>

namespace gui {
namespace {

// The keyboard reaches the tray as well as the mouse: Enter or Space open the window, the
// menu key and Shift+F10 open the menu; the mouse's own messages, which version 4 still
// sends beside them, do nothing more.
TEST(GuiTrayEvents, KeyboardAndMouseByVersionFourCodes) {
  struct Row {
    const char* name;
    unsigned code;
    TrayEvent expected;
  };
  const Row rows[] = {
      {"NIN_SELECT (a click)", 0x400, TrayEvent::kOpen},
      {"NIN_KEYSELECT (Enter, Space)", 0x401, TrayEvent::kOpen},
      {"WM_CONTEXTMENU (menu key, Shift+F10, right click)", 0x7B, TrayEvent::kMenu},
      {"NIN_BALLOONUSERCLICK", 0x405, TrayEvent::kBalloonClick},
      {"WM_LBUTTONUP", 0x202, TrayEvent::kNone},
      {"WM_LBUTTONDBLCLK", 0x203, TrayEvent::kNone},
      {"WM_RBUTTONUP", 0x205, TrayEvent::kNone},
      {"WM_MOUSEMOVE", 0x200, TrayEvent::kNone},
      {"NIN_POPUPOPEN", 0x406, TrayEvent::kNone},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(TrayEventOf(r.code), r.expected);
  }
}

}  // namespace
}  // namespace gui
