#include "gui/tray_events.h"

namespace gui {

namespace {

// The shell's codes (shellapi.h, winuser.h).
constexpr unsigned kSelect = 0x400;            // NIN_SELECT: a click
constexpr unsigned kKeySelect = 0x401;         // NIN_KEYSELECT: Enter or Space
constexpr unsigned kBalloonUserClick = 0x405;  // NIN_BALLOONUSERCLICK
constexpr unsigned kContextMenu = 0x7B;        // WM_CONTEXTMENU

}  // namespace

TrayEvent TrayEventOf(unsigned code) {
  switch (code) {
    case kSelect:
    case kKeySelect:
      return TrayEvent::kOpen;
    case kContextMenu:
      return TrayEvent::kMenu;
    case kBalloonUserClick:
      return TrayEvent::kBalloonClick;
    default:
      // Version 4 still reports the mouse's own messages; acting on those as well would
      // open the window twice for one click.
      return TrayEvent::kNone;
  }
}

}  // namespace gui
