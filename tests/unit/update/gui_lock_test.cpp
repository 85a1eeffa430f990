// The window start's single-instance lock: taken, waited for while its holder may still be
// ending, or given up for the running copy's window.
#include "update/gui_lock.h"

#include <gtest/gtest.h>

#include "app/product.h"
#include "unit/app/sim_fixture.h"

namespace {

constexpr wchar_t kInstalled[] = L"C:\\Program Files\\Veltrane\\Veltrane.exe";

TEST(GuiLock, OutcomeTable) {
  struct Case {
    const char* name;
    bool held_elsewhere, copy_running, create_fails;
    bool open_window, owned;
    std::uint64_t waited_ms;
    bool shown;  // "Veltrane.Show" broadcast
  };
  const Case kCases[] = {
      {"free: taken", false, false, false, true, true, 0, false},
      {"held by a running copy: shown at once", true, true, false, false, false, 0, true},
      // A holder that is no running copy may be one that is just ending: 25 tries.
      {"held, no copy found: shown after 25 tries", true, false, false, false, false, 2400, true},
      {"cannot be made: the window opens without it", false, false, true, true, false, 0, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    platform::SimMachine machine;
    platform::ScopedSystem scoped(machine.system());
    machine.files.Seed(kInstalled, platform::SimFiles::VersionedBytes({2, 10, 1, 0}));
    machine.environment.SetExecutablePath(kInstalled);
    int shown = 0;
    machine.processes.RegisterApp(kInstalled, [&](std::uint32_t id, const std::wstring&) {
      platform::SimDesktop::Window window;
      window.process_id = id;
      machine.desktop.SetHandler(machine.desktop.AddWindow(window), [&](const auto& message) {
        shown += message.name == L"Veltrane.Show";
      });
    });
    if (c.copy_running) {
      ASSERT_TRUE(machine.processes.Start(L"\"" + std::wstring(kInstalled) + L"\"", L"", false));
    }
    if (c.held_elsewhere)
      machine.instance_lock.HoldElsewhereForAdministrators(kInstanceNamespace, kInstanceMutexName);
    if (c.create_fails) machine.instance_lock.FailNextCreate();
    const std::uint64_t start = machine.clock.TickCount64();
    const update::GuiLock lock = update::TakeGuiLock();
    EXPECT_EQ(lock.open_window, c.open_window);
    EXPECT_EQ(lock.held != nullptr, c.owned);
    // Each try looks for running copies, which costs the sim clock a little too.
    EXPECT_GE(machine.clock.TickCount64() - start, c.waited_ms);
    EXPECT_LT(machine.clock.TickCount64() - start, c.waited_ms + 400);
    EXPECT_EQ(shown, c.shown && c.copy_running ? 1 : 0);
    // The window shown may take the foreground from this start.
    EXPECT_EQ(machine.desktop.foreground_allowed(), c.shown ? 1 : 0);
  }
}

}  // namespace
