// --restore STEP: that step's values back and its records gone; every other step, the
// service and the product key stay.
#include "app/step_restore.h"

#include <gtest/gtest.h>

#include "health/hardening.h"
#include "health/health_checks.h"
#include "health/startup_guard.h"
#include "tweaks/cpu_tune.h"
#include "tweaks/gpu_config.h"
#include "tweaks/small_steps.h"
#include "unit/tweaks/tweak_fixture.h"

namespace {

using platform::Hive;

constexpr wchar_t kGraphics[] = L"SYSTEM\\CurrentControlSet\\Control\\GraphicsDrivers";
constexpr wchar_t kKernel[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\kernel";
constexpr wchar_t kProduct[] = L"SOFTWARE\\Veltrane";

class StepRestoreTest : public TweakTest {
 protected:
  void ApplyAll() {
    machine_.registry.Seed({Hive::kLocalMachine, kGraphics, L"HwSchMode"}, 1u);
    machine_.registry.Seed({Hive::kLocalMachine, kKernel, L"ThreadDpcEnable"}, 1u);
    machine_.registry.Seed({Hive::kLocalMachine, kProduct, L"DesiredResolution"}, 5070u);
    machine_.services.Seed(L"SysMain",
                           {L"SysMain", L"svchost.exe", platform::ServiceStartType::kAuto},
                           platform::ServiceRunState::kRunning);
    ASSERT_TRUE(ApplyCpuTune());
    ASSERT_TRUE(ApplyGpuConfig());
    (void)ApplyMemory();
    ASSERT_TRUE(ApplyStorage());
  }
  std::uint32_t SysMainStart() {
    return static_cast<std::uint32_t>(machine_.services.Find(L"SysMain")->config.start_type);
  }
};

TEST_F(StepRestoreTest, EachStepComesBackAloneAndTheOthersStayApplied) {
  struct Case {
    const wchar_t* step;
    std::optional<std::uint32_t> hags, threadDpc;
    std::uint32_t sysMain;
    bool ppmApplied, gpuApplied, storageApplied;
  };
  const Case kCases[] = {
      // step      HwSchMode  ThreadDpcEnable SysMain PpmApplied GpuApplied StorageApplied
      {L"gpu", 1u, 0u, 4, true, false, true},
      {L"ppm", 2u, 1u, 4, false, true, true},
      {L"storage", 2u, 0u, 2, true, true, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(support::ToUtf8(c.step));
    ApplyAll();
    EXPECT_EQ(RestoreStep(c.step), RestoreOutcome::kRestored);
    EXPECT_EQ(Machine(kGraphics, L"HwSchMode"), c.hags);
    EXPECT_EQ(Machine(kKernel, L"ThreadDpcEnable"), c.threadDpc);
    EXPECT_EQ(SysMainStart(), c.sysMain);
    EXPECT_EQ(Product(L"PpmApplied").has_value(), c.ppmApplied);
    EXPECT_EQ(Product(L"GpuApplied").has_value(), c.gpuApplied);
    EXPECT_EQ(Product(L"StorageApplied").has_value(), c.storageApplied);
    // The product key and the timer's values stay.
    EXPECT_EQ(Product(L"DesiredResolution"), 5070u);
    // A second restore finds nothing left of the step.
    EXPECT_EQ(RestoreStep(c.step), RestoreOutcome::kNothingToRestore);
    // Undo the case for the next one.
    for (const wchar_t* step : {L"ppm", L"gpu", L"storage", L"memory"}) (void)RestoreStep(step);
  }
}

TEST_F(StepRestoreTest, AStepNeverAppliedHasNothingToRestoreAndNothingIsWritten) {
  const auto before = machine_.registry.Snapshot();
  for (const wchar_t* step : {L"prepare", L"ppm", L"gpu", L"memory", L"storage", L"afterburner"}) {
    EXPECT_EQ(RestoreStep(step), RestoreOutcome::kNothingToRestore) << support::ToUtf8(step);
  }
  EXPECT_EQ(RunRestoreCommand(L"gpu"), 2);
  EXPECT_TRUE(Has(L"Nothing to restore: GPU Config has no recorded values."));
  EXPECT_EQ(machine_.registry.Snapshot(), before);
}

TEST_F(StepRestoreTest, AValueThatCannotBePutBackFailsAndKeepsTheRecords) {
  ApplyAll();
  machine_.services.FailNext(platform::ServiceOp::kChangeConfig, support::ErrorCode::kAccessDenied);
  EXPECT_EQ(RunRestoreCommand(L"storage"), 1);
  EXPECT_EQ(Product(L"StorageApplied"), 1u);
  EXPECT_EQ(SysMainStart(), 4u);
  // Row by row: SysMain did not come back.
  EXPECT_TRUE(
      Has(L"  not back: Service SysMain start type is 4 (disabled); its recorded value "
          L"2 (automatic) stays recorded"));
  // Once the fault is gone, the kept records bring it back.
  EXPECT_EQ(RunRestoreCommand(L"storage"), 0);
  EXPECT_EQ(SysMainStart(), 2u);
  EXPECT_FALSE(Product(L"StorageApplied"));

  // A GPU restore whose first write fails: every other value comes back, and each row says
  // which did; the records stay.
  machine_.console.ClearOutput();
  machine_.registry.FailNext(platform::RegOp::kWrite, support::ErrorCode::kAccessDenied);
  EXPECT_EQ(RunRestoreCommand(L"gpu"), 1);
  const auto count = [](const std::wstring& text, const std::wstring& line) {
    std::size_t n = 0;
    for (std::size_t at = text.find(line); at != std::wstring::npos; at = text.find(line, at + 1)) {
      ++n;
    }
    return n;
  };
  EXPECT_EQ(count(Err(), L"  not back: "), 1u) << support::ToUtf8(Err());
  EXPECT_GE(count(Out(), L"  back: "), 3u) << support::ToUtf8(Out());
  EXPECT_EQ(Product(L"GpuApplied"), 1u);
}

TEST_F(StepRestoreTest, HealthShowsARestoredStepAsNotAppliedRatherThanDrifted) {
  ApplyAll();
  ASSERT_EQ(RestoreStep(L"gpu"), RestoreOutcome::kRestored);
  // Maintenance repairs what needs attention, failed or waits for a restart: none of the
  // step's settings is left in any of those.
  int listed = 0;
  for (const HealthCheck& check : RunHealthChecks(nullptr)) {
    if (check.repairStep != L"gpu") continue;
    ++listed;
    EXPECT_TRUE(check.status != HealthStatus::NeedsAttention &&
                check.status != HealthStatus::Error &&
                check.status != HealthStatus::RestartRequired)
        << support::ToUtf8(check.id) << " " << support::ToUtf8(HealthStatusName(check.status));
  }
  EXPECT_GT(listed, 0);
  // Storage was not restored: its drift is still drift.
  machine_.services.Seed(L"SysMain",
                         {L"SysMain", L"svchost.exe", platform::ServiceStartType::kAuto},
                         platform::ServiceRunState::kRunning);
  bool storageDrift = false;
  for (const HealthCheck& check : RunHealthChecks(nullptr)) {
    storageDrift = storageDrift ||
                   (check.repairStep == L"storage" && check.status == HealthStatus::NeedsAttention);
  }
  EXPECT_TRUE(storageDrift);
}

TEST_F(StepRestoreTest, TheStartupGuardNoLongerPutsARestoredStepBack) {
  ApplyAll();
  HardenStep(L"gpu");
  ASSERT_EQ(Product(L"GuardGpu"), 1u);
  ASSERT_EQ(RestoreStep(L"gpu"), RestoreOutcome::kRestored);
  EXPECT_FALSE(Product(L"GuardGpu"));
  (void)RunStartupGuard();
  EXPECT_EQ(Machine(kGraphics, L"HwSchMode"), 1u);
}

}  // namespace
