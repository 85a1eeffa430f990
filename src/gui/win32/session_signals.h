// What Windows says about the main window beyond IsWindowVisible: the session lock
// notifications (WTSRegisterSessionNotification) and DWM's cloak (another virtual desktop,
// a window Windows keeps out of sight). wtsapi32 and dwmapi are bound at run time from
// System32, and a missing one only means that signal never comes.
#pragma once

#include <windows.h>

namespace gui::win32 {

class SessionSignals {
 public:
  SessionSignals() = default;
  ~SessionSignals() { Unregister(); }
  SessionSignals(const SessionSignals&) = delete;
  SessionSignals& operator=(const SessionSignals&) = delete;

  // Asks for WM_WTSSESSION_CHANGE for this session. At sign-in the terminal services may
  // not be ready yet and refuse: call again later; a registered window is left as it is.
  void Register(HWND window);
  // Must come before the window is destroyed.
  void Unregister();
  bool Registered() const { return window_ != nullptr; }

  // DwmGetWindowAttribute(DWMWA_CLOAKED) is non-zero; false when it cannot be read
  // (CloakedFromDwm).
  static bool Cloaked(HWND window);

 private:
  HWND window_ = nullptr;
};

}  // namespace gui::win32
