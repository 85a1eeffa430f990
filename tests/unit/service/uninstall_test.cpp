// UninstallTimerService after an install, from either copy, and with nothing installed.
#include <gtest/gtest.h>

#include "app/uninstall_flow.h"
#include "service/install.h"
#include "service_fixture.h"
#include "tweaks/cpu_tune.h"
#include "tweaks/gpu_config.h"
#include "tweaks/ppm_catalogue.h"

namespace {

// The per-user Run key, where a startup entry pointing at the installed copy is seeded.
constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// The fixture seeds what earlier use leaves per user: four scheduled tasks, a Run entry and a
// monitor setting. Uninstall must remove the tasks and the Run entry and keep the monitor setting.
class UninstallTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    for (const wchar_t* task : {L"Veltrane Guard", L"Veltrane Afterburner", L"Veltrane RivaTuner",
                                L"Veltrane Logon Player"}) {
      machine_.task_scheduler.Seed(task, L"x");
    }
    machine_.registry.Seed({platform::Hive::kCurrentUser, kRunKey, L"Veltrane"},
                           std::wstring(L"\"C:\\Program Files\\Veltrane\\Veltrane.exe\""));
    machine_.registry.Seed(
        {platform::Hive::kCurrentUser, L"Software\\Veltrane\\Monitor", L"Startup"}, 1u);
  }
  // Output is cleared after the install so tests compare only what the uninstall prints.
  void Install() {
    ASSERT_TRUE(InstallTimerService(5070, true));
    machine_.console.ClearOutput();
  }
  void SeedGlobalFlag(std::uint32_t value) {
    machine_.registry.Seed(
        {platform::Hive::kLocalMachine, kKernelKeyPath, L"GlobalTimerResolutionRequests"}, value);
  }
};

// An install from the Downloads copy, then an uninstall, which also runs from that copy. The
// uninstall removes the service, its request, the product key, the global flag, the installed
// binary and its folder, the Run entry and the tasks.
TEST_F(UninstallTest, RemovesEverythingAnInstallLeft) {
  Install();
  ASSERT_TRUE(UninstallTimerService());
  EXPECT_FALSE(machine_.services.Exists(kServiceName));
  EXPECT_FALSE(machine_.timer.OwnRequest().has_value());
  EXPECT_FALSE(machine_.registry.KeyExists(platform::Hive::kLocalMachine, kProductKeyPath));
  EXPECT_FALSE(GlobalFlag().has_value());
  EXPECT_FALSE(machine_.files.Exists(kInstalledExe));
  EXPECT_FALSE(machine_.files.Exists(L"C:\\Program Files\\Veltrane"));
  EXPECT_FALSE(
      machine_.registry.ReadString({platform::Hive::kCurrentUser, kRunKey, L"Veltrane"}).ok());
  // The per-user monitor settings stay for a later GUI start.
  EXPECT_TRUE(
      machine_.registry
          .ReadDword({platform::Hive::kCurrentUser, L"Software\\Veltrane\\Monitor", L"Startup"})
          .ok());
  for (const wchar_t* task : {L"Veltrane Guard", L"Veltrane Afterburner", L"Veltrane RivaTuner",
                              L"Veltrane Logon Player"}) {
    EXPECT_FALSE(machine_.task_scheduler.Exists(task).value()) << support::ToUtf8(task);
  }
  // The install measured the held period's reach with a child of its own; uninstall starts
  // nothing.
  for (const std::wstring& line : machine_.processes.command_lines())
    EXPECT_NE(line.find(L" --timer-probe"), std::wstring::npos) << support::ToUtf8(line);
  // The exact output: the stop, the flag restore and the removed binary, in that order.
  EXPECT_EQ(Out(),
            L"Stopping service...\n"
            L"Restored GlobalTimerResolutionRequests to its previous value (reboot to revert the "
            L"system-wide effect).\n"
            L"Removed C:\\Program Files\\Veltrane\\Veltrane.exe\n");
  EXPECT_EQ(Err(), L"");
}

// Install sets the flag, so the install twice checks that the second install keeps the first
// install's record of the original state. Uninstall then deletes a flag that was absent and writes
// back 1 or 0.
TEST_F(UninstallTest, TheGlobalFlagGoesBackToItsStateBeforeTheFirstInstall) {
  struct Case {
    const char* name;
    std::optional<std::uint32_t> before;
  };
  const Case kCases[] = {{"absent", {}}, {"already 1", 1}, {"0", 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    (void)machine_.registry.DeleteValue(
        {platform::Hive::kLocalMachine, kKernelKeyPath, L"GlobalTimerResolutionRequests"});
    if (c.before) SeedGlobalFlag(*c.before);
    Install();
    Install();  // the record of the first install survives the second
    ASSERT_TRUE(UninstallTimerService());
    EXPECT_EQ(GlobalFlag(), c.before);
  }
}

// With no install there is no record, so a flag of 1 is left as it is and no restore line is
// printed.
TEST_F(UninstallTest, WithoutARecordTheGlobalFlagIsLeftAlone) {
  SeedGlobalFlag(1);
  ASSERT_TRUE(UninstallTimerService());
  EXPECT_EQ(GlobalFlag(), 1u);
  EXPECT_EQ(Out().find(L"Restored GlobalTimerResolutionRequests"), std::wstring::npos);
}

// A string-typed flag draws a warning at install and no GlobalFlagSaved record; uninstall leaves
// the string, and value_or("gone") turns a deletion into a mismatch.
TEST_F(UninstallTest, AGlobalFlagOfAnotherTypeIsNeitherRecordedNorDeleted) {
  const platform::RegPath flag{platform::Hive::kLocalMachine, kKernelKeyPath,
                               L"GlobalTimerResolutionRequests"};
  machine_.registry.Seed(flag, std::wstring(L"1"));
  ASSERT_TRUE(InstallTimerService(5070, true));
  EXPECT_NE(Err().find(L"GlobalTimerResolutionRequests exists with a type other than REG_DWORD"),
            std::wstring::npos);
  EXPECT_FALSE(machine_.registry
                   .ReadDword({platform::Hive::kLocalMachine, kProductKeyPath, L"GlobalFlagSaved"})
                   .ok());
  machine_.console.ClearOutput();
  ASSERT_TRUE(UninstallTimerService());
  EXPECT_EQ(machine_.registry.ReadString(flag).value_or(L"gone"), L"1");
  EXPECT_EQ(Out().find(L"Restored GlobalTimerResolutionRequests"), std::wstring::npos);
}

// When deleting the flag fails, it stays at the 1 the install wrote. The product key is kept, so
// the record survives for a later uninstall, and an error is printed instead of the restore line.
TEST_F(UninstallTest, AGlobalFlagThatCannotBePutBackKeepsTheProductKey) {
  Install();  // recorded as absent
  // The only value uninstall deletes before the product key is the flag itself.
  machine_.registry.FailNext(platform::RegOp::kDelete, support::ErrorCode::kAccessDenied, 5);
  (void)UninstallTimerService();
  EXPECT_EQ(GlobalFlag(), 1u);
  EXPECT_TRUE(machine_.registry.KeyExists(platform::Hive::kLocalMachine, kProductKeyPath));
  EXPECT_NE(Err().find(L"Could not restore GlobalTimerResolutionRequests."), std::wstring::npos);
  EXPECT_EQ(Out().find(L"Restored GlobalTimerResolutionRequests"), std::wstring::npos);
}

// Run from the installed copy, the binary is queued for deletion at reboot, so the file and its
// folder remain after the uninstall.
TEST_F(UninstallTest, FromTheInstalledCopyTheFileGoesAtTheNextReboot) {
  Install();
  machine_.environment.SetExecutablePath(kInstalledExe);
  ASSERT_TRUE(UninstallTimerService());
  EXPECT_EQ(machine_.files.PendingRebootDeletes(), (std::vector<std::wstring>{kInstalledExe}));
  EXPECT_TRUE(machine_.files.Exists(kInstalledExe));
  EXPECT_TRUE(machine_.files.Exists(L"C:\\Program Files\\Veltrane"));
  EXPECT_NE(Out().find(L"The running executable will be deleted on the next reboot.\n"),
            std::wstring::npos);
}

// No service exists, but the product key records a flag that was absent (GlobalFlagSaved 1,
// GlobalFlagHadValue 0). The flag is deleted, and the stray binary, key and Run entry are still
// removed; the output begins with the not-installed line.
TEST_F(UninstallTest, NothingInstalledStillCleansUpAndSucceeds) {
  SeedProduct(L"DesiredResolution", 5070);
  SeedProduct(L"GlobalFlagSaved", 1);
  SeedProduct(L"GlobalFlagHadValue", 0);
  SeedGlobalFlag(1);
  machine_.files.Seed(kInstalledExe, "MZ");
  ASSERT_TRUE(UninstallTimerService());
  EXPECT_FALSE(GlobalFlag().has_value());
  EXPECT_FALSE(machine_.registry.KeyExists(platform::Hive::kLocalMachine, kProductKeyPath));
  EXPECT_FALSE(machine_.files.Exists(kInstalledExe));
  EXPECT_FALSE(
      machine_.registry.ReadString({platform::Hive::kCurrentUser, kRunKey, L"Veltrane"}).ok());
  EXPECT_EQ(Out().rfind(L"Service is not installed.\n", 0), 0u) << Out();
}

// A lone legacy service is removed, and the uninstall succeeds with no error output.
TEST_F(UninstallTest, OnlyALegacyServiceIsRemovedWithoutFailing) {
  machine_.services.Seed(kLegacyServiceName, {}, platform::ServiceRunState::kRunning);
  ASSERT_TRUE(UninstallTimerService());
  EXPECT_FALSE(machine_.services.Exists(kLegacyServiceName));
  EXPECT_EQ(Err(), L"");
}

// A denied service delete makes the uninstall return false, yet the product key and the binary are
// still removed.
TEST_F(UninstallTest, AFailedServiceDeletionFailsButEverythingElseIsDone) {
  Install();
  machine_.services.FailNext(platform::ServiceOp::kDelete, support::ErrorCode::kAccessDenied, 5);
  EXPECT_FALSE(UninstallTimerService());
  EXPECT_EQ(Err(), L"DeleteService failed (error 5).\n");
  EXPECT_FALSE(machine_.registry.KeyExists(platform::Hive::kLocalMachine, kProductKeyPath));
  EXPECT_FALSE(machine_.files.Exists(kInstalledExe));
}

// A binary in use is reported along with its error code and left for manual removal, and the
// uninstall still returns true.
TEST_F(UninstallTest, ALockedCopyIsReportedAndTheUninstallStillSucceeds) {
  Install();
  machine_.files.SetLock(kInstalledExe, platform::FileLock::kInUse);
  ASSERT_TRUE(UninstallTimerService());
  EXPECT_EQ(Err(),
            L"Could not delete C:\\Program Files\\Veltrane\\Veltrane.exe (error 5); "
            L"delete it manually.\n");
}

// Tweak steps that were never applied print no restore or error line under any of these words.
TEST_F(UninstallTest, StepsThatWereNeverAppliedRestoreNothingAndSayNothing) {
  Install();
  ASSERT_TRUE(UninstallTimerService());
  for (const wchar_t* word : {L"PPM", L"GPU", L"Memory", L"Storage", L"CPU"}) {
    EXPECT_EQ(Out().find(word), std::wstring::npos) << word;
    EXPECT_EQ(Err().find(word), std::wstring::npos) << word;
  }
}

// One step's restore that fails stops no other: the GPU value comes back while the CPU
// records keep the product key for a later uninstall.
TEST_F(UninstallTest, EachStepRestoreRunsWhateverAnotherDid) {
  struct Case {
    const char* name;
    bool cpuRestoreFails;
    std::uint32_t perfCheckAfter;
    bool keyKept;
  };
  // When both restores succeed, the power value goes back to the seeded 15 and the key is removed.
  // When the CPU Tune restore fails, the value stays at 5000 and the key is kept.
  const Case kCases[] = {
      {"both restore", false, 15, false},
      {"the CPU Tune restore fails", true, 5000, true},
  };
  constexpr wchar_t kGames[] =
      L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Multimedia\\SystemProfile\\Tasks\\"
      L"Games";
  // The catalogue entry whose power value the test seeds and reads back; 15 is seeded for both AC
  // and DC.
  const PowerTweak& perfCheck = PpmCatalogue()[4];
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // A fresh machine for each case, since each case applies tweaks; the guard makes m the machine
    // the code under test reaches for the rest of the pass.
    platform::SimMachine m;
    platform::ScopedSystem guard(m.system());
    PrepareInstall(m);
    m.tools.Install();
    for (auto source : {platform::PowerSource::kAc, platform::PowerSource::kDc}) {
      m.power.Seed(platform::SimPower::kUltimatePerformance, perfCheck.subgroup, perfCheck.setting,
                   source, 15);
    }
    m.registry.Seed({platform::Hive::kLocalMachine, kGames, L"GPU Priority"}, 2u);
    ASSERT_TRUE(InstallTimerService(5070, true));
    ASSERT_TRUE(ApplyCpuTune());
    ASSERT_TRUE(ApplyGpuConfig());
    // The CPU Tune restore writes the first power value of the uninstall.
    if (c.cpuRestoreFails) {
      m.power.FailNext(platform::PowerOp::kWrite, support::ErrorCode::kAccessDenied, 5);
    }
    (void)UninstallTimerService();
    // Ends the service program while the guard, and so m, are still alive.
    m.services.StopAll();
    EXPECT_EQ(
        m.registry.ReadDword({platform::Hive::kLocalMachine, kGames, L"GPU Priority"}).value_or(0),
        2u);
    EXPECT_EQ(m.power
                  .ReadValueIndex(platform::SimPower::kUltimatePerformance, perfCheck.subgroup,
                                  perfCheck.setting, platform::PowerSource::kAc)
                  .value_or(0),
              c.perfCheckAfter);
    EXPECT_EQ(m.registry.KeyExists(platform::Hive::kLocalMachine, kProductKeyPath), c.keyKept);
  }
}

}  // namespace
