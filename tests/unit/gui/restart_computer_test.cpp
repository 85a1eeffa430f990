#include "gui/restart_computer.h"

#include <gtest/gtest.h>

#include "gui/restart_advice.h"
#include "platform/sim/sim_machine.h"

namespace gui {
namespace {

// What the Review screen shows when the restart does not happen, for each way Windows
// refuses it. The sim refuses a restart while the shutdown privilege is still disabled.
TEST(GuiRestartComputer, RefusalsReachTheUserInWords) {
  enum Machine { kAdministrator, kPrivilegeRemoved, kShuttingDown, kNotReady, kRestartedOnce };
  struct Row {
    const char* name;
    Machine machine;
    const wchar_t* seen;
    std::size_t restarts;
  };
  const Row rows[] = {
      {"administrator", kAdministrator, L"", 1},
      {"a policy took the privilege away", kPrivilegeRemoved,
       L"Windows does not let this account restart the computer (error 1300). Restart it "
       L"from the Start menu.",
       0},
      {"another shutdown is under way", kShuttingDown,
       L"Windows is already shutting down; the changes apply when it starts again.", 0},
      {"Windows not ready", kNotReady,
       L"Windows refused the restart (error 21). Restart from the Start menu.", 0},
      {"asked twice", kRestartedOnce,
       L"Windows is already shutting down; the changes apply when it starts again.", 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    platform::SimMachine machine;
    platform::ScopedSystem guard(machine.system());
    // Disabled until asked for, as in an administrator's token.
    EXPECT_EQ(machine.account.RestartComputer(L"early").error().win32_error, 1314u);
    if (row.machine == kPrivilegeRemoved) machine.account.RemoveShutdownPrivilege();
    if (row.machine == kShuttingDown) machine.account.RefuseRestart(1115);
    if (row.machine == kNotReady) machine.account.RefuseRestart(21);
    if (row.machine == kRestartedOnce) {
      EXPECT_EQ(RestartComputer(), L"");
    }
    EXPECT_EQ(RestartComputer(), row.seen);
    const auto restarts = machine.account.restarts();
    ASSERT_EQ(restarts.size(), row.restarts);
    if (!restarts.empty()) {
      EXPECT_EQ(restarts[0], kRestartAdvice);
    }
  }
}

}  // namespace
}  // namespace gui
