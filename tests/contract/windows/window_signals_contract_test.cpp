// The main window's calls to USER32, WTS and DWM that have no port: the pointer cursors
// load and are set, the taskbar flash leaves the window and the foreground as they were,
// the lock notifications register, and a cloak that cannot be read (a window that is gone, Wine's
// DWM) never hides the window.
#include <gtest/gtest.h>
#include <windows.h>

#include "gui/win32/pointer_cursor.h"
#include "gui/win32/session_signals.h"
#include "gui/win32/taskbar_flash.h"

namespace {

HWND NewWindow() {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = ::DefWindowProcW;
  windowClass.hInstance = ::GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"Veltrane.WindowSignalsTest";
  ::RegisterClassW(&windowClass);
  return ::CreateWindowExW(0, windowClass.lpszClassName, L"test", WS_OVERLAPPEDWINDOW, 0, 0, 320,
                           240, nullptr, nullptr, windowClass.hInstance, nullptr);
}

TEST(WindowSignalsContract, TheHandAndTheArrowLoadAndAreSet) {
  for (const bool hand : {true, false, true}) {
    ASSERT_TRUE(gui::win32::SetPointerCursor(hand));
    EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, hand ? IDC_HAND : IDC_ARROW)) << hand;
    EXPECT_NE(::GetCursor(), nullptr);
  }
}

// FlashWindowEx reports no failure (its result is the caption's earlier state, and Wine
// leaves ERROR_ACCESS_DENIED behind on success): what holds is that the flash neither
// restores the window nor takes the foreground from the program the user works in.
TEST(WindowSignalsContract, TheFlashLeavesTheWindowAndTheForegroundAlone) {
  const HWND window = NewWindow();
  ASSERT_NE(window, nullptr);
  ::ShowWindow(window, SW_SHOWMINNOACTIVE);
  const HWND foreground = ::GetForegroundWindow();
  gui::win32::FlashTaskbar(window);
  EXPECT_TRUE(::IsIconic(window));
  EXPECT_EQ(::GetForegroundWindow(), foreground);
  FLASHWINFO stop{sizeof(FLASHWINFO), window, FLASHW_STOP, 0, 0};
  ::FlashWindowEx(&stop);
  ::DestroyWindow(window);
}

// wtsapi32 is bound at run time: a name that does not bind would never register.
TEST(WindowSignalsContract, TheLockNotificationsRegisterForOurWindow) {
  const HWND window = NewWindow();
  ASSERT_NE(window, nullptr);
  gui::win32::SessionSignals signals;
  signals.Register(window);
  EXPECT_TRUE(signals.Registered());
  signals.Unregister();
  EXPECT_FALSE(signals.Registered());
  ::DestroyWindow(window);
}

TEST(WindowSignalsContract, AWindowOnThisDesktopOrGoneIsNotCloaked) {
  const HWND window = NewWindow();
  ASSERT_NE(window, nullptr);
  ::ShowWindow(window, SW_SHOWNOACTIVATE);
  EXPECT_FALSE(gui::win32::SessionSignals::Cloaked(window));
  ::DestroyWindow(window);
  EXPECT_FALSE(gui::win32::SessionSignals::Cloaked(window));
}

}  // namespace
