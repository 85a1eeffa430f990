// The plans of the timer service and Afterburner: what the steps would write, with the
// rows only the measurement, the scanner or the installer can tell named as unknown;
// nothing is written, and the install that follows does what the plan said.
#include "app/install_plans.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/sim/afterburner_sim.h"
#include "service/install.h"
#include "tweaks/logon_tasks.h"
#include "unit/driver/driver_fixture.h"
#include "unit/service/service_fixture.h"

namespace {

std::map<std::wstring, PlanRow> BySetting(const StepPlan& plan) {
  std::map<std::wstring, PlanRow> rows;
  for (const PlanRow& row : plan.rows) rows.emplace(row.setting, row);
  return rows;
}

class TimerPlanTest : public ServiceTest {};

TEST_F(TimerPlanTest, TheServiceCopyAndPeriodArePlannedAndTheInstallDoesThem) {
  const std::wstring desired = L"HKLM\\SOFTWARE\\Veltrane\\DesiredResolution";
  const std::wstring service = L"Service Veltrane";
  const auto registry = machine_.registry.Snapshot();
  Options options;
  auto rows = BySetting(PlanTimer(options));
  EXPECT_EQ(machine_.registry.Snapshot(), registry);
  EXPECT_FALSE(machine_.services.Find(kServiceName));
  EXPECT_FALSE(machine_.files.Exists(kInstalledExe));
  // Fewer than two saved runs and no --resolution: the period is the measurement's.
  EXPECT_EQ(rows[L"Timer period"].current, L"(not installed)");
  EXPECT_EQ(rows[L"Timer period"].target, L"needs a measurement");
  EXPECT_EQ(rows[desired].target, L"needs a measurement");
  EXPECT_EQ(rows[service].current, L"(absent)");
  EXPECT_EQ(rows[service].target,
            L"\"C:\\Program Files\\Veltrane\\Veltrane.exe\" --service, start 2 (automatic)");
  EXPECT_EQ(rows[L"HKLM\\SYSTEM\\CurrentControlSet\\Control\\Session "
                 L"Manager\\kernel\\GlobalTimerResolutionRequests"]
                .status,
            PlanStatus::kNeedsRestart);

  options.resolution = 5070;
  rows = BySetting(PlanTimer(options));
  EXPECT_EQ(rows[L"Timer period"].target, L"5070 (0.5070 ms), as given");
  EXPECT_EQ(rows[desired].target, L"5070");
  ASSERT_TRUE(InstallTimerService(5070, true));
  EXPECT_EQ(Product(L"DesiredResolution"), 5070u);

  // Planned again once installed: the period and the service are as the step wants them.
  rows = BySetting(PlanTimer(options));
  EXPECT_EQ(rows[L"Timer period"].status, PlanStatus::kAlreadySet);
  EXPECT_EQ(rows[desired].status, PlanStatus::kAlreadySet);
  EXPECT_EQ(rows[service + L" configuration"].status, PlanStatus::kAlreadySet);
  EXPECT_EQ(machine_.services.Find(kServiceName)->status.state,
            platform::ServiceRunState::kRunning);
}

class AfterburnerPlanTest : public DriverTest {
 protected:
  static constexpr wchar_t kFolder[] = L"C:\\Program Files (x86)\\MSI Afterburner";
  platform::SimAfterburner sim_{machine_};
};

TEST_F(AfterburnerPlanTest, TheConfigurationIsPlannedAndTheScanIsNamedAsUnknown) {
  // Not installed: the install, and everything after it unknown until its files are there.
  StepPlan plan = PlanAfterburner();
  ASSERT_EQ(plan.rows.size(), 2u);
  EXPECT_EQ(plan.rows[0].target,
            L"downloaded, checked against its pinned SHA-256 and installed into "
            L"C:\\Program Files (x86)\\MSI Afterburner");
  EXPECT_EQ(plan.rows[1].target,
            L"not known before Afterburner is installed: they are read from its own files");
  EXPECT_TRUE(machine_.network.log().empty());

  SeedGeForce(0);
  machine_.files.Seed(L"C:\\Windows\\System32\\nvapi64.dll", "MZ");
  sim_.Install(kFolder, "[Settings]\r\n", "[Startup]\r\nVFCurve=OLD\r\n");
  const auto registry = machine_.registry.Snapshot();
  const std::wstring cfgPath = std::wstring(kFolder) + L"\\MSIAfterburner.cfg";
  const std::string cfg = machine_.files.ReadAll(cfgPath).value_or("");
  auto rows = BySetting(PlanAfterburner());
  EXPECT_EQ(machine_.registry.Snapshot(), registry);
  EXPECT_EQ(machine_.files.ReadAll(cfgPath).value_or(""), cfg);
  EXPECT_FALSE(machine_.task_scheduler.Xml(kAfterburnerLogonTask));
  EXPECT_EQ(rows[L"HKCU\\Software\\Microsoft\\DirectX\\UserGpuPreferences\\C:\\Program Files "
                 L"(x86)\\MSI Afterburner\\MSIAfterburner.exe"]
                .target,
            L"GpuPreference=2;");
  EXPECT_EQ(rows[L"Scheduled task Veltrane Afterburner"].target, L"registered");
  EXPECT_EQ(rows[L"Profile 1 and the logon task's -profile1"].title, L"OC scan");
}

}  // namespace
