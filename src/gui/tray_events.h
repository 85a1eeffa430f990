// What the tray icon's callback asks for. The icon speaks interface version 4, in which a
// click and the keyboard's Enter or Space select it and the menu key, Shift+F10 and a
// right click ask for its menu at the icon.
#pragma once

namespace gui {

enum class TrayEvent { kNone, kOpen, kMenu, kBalloonClick };

// The event code of a version-4 callback (the low word of its lParam).
TrayEvent TrayEventOf(unsigned code);

}  // namespace gui
