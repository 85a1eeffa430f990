// Whether the held period reaches programs that do not ask for it is measured by a child of
// the exe on the sim's two kinds of Windows build: per process (Windows 10 2004-22H2) and
// system-wide (before 2004, and Windows 11 honouring GlobalTimerResolutionRequests).
//
// Worked by hand: the service holds 0.5 ms and every wake comes 2-6 us after its tick. A
// Sleep(1) begun just after a tick is due 1 ms + 2-6 us later, past the tick at 1.0 ms, so
// on the 0.5 ms grid it wakes at 1.5 ms; on the default 15.625 ms grid it wakes one whole
// tick later. The judge's limit for 0.5 ms is 1 + 2 x 0.5 = 2 ms.
#include "service/timer_reach.h"

#include <gtest/gtest.h>

#include <functional>

#include "health/fixed_checks.h"
#include "platform/sim/timer_probe_sim.h"
#include "service/install.h"
#include "service_fixture.h"

namespace {

using platform::RequestReach;
using platform::ServiceRunState;

class TimerReachTest : public ServiceTest {
 protected:
  // The service runs and holds 0.5 ms for the whole machine's kernel.
  void HoldHalfAMillisecond() {
    SeedInstalledService(ServiceRunState::kRunning);
    SeedProduct(L"DesiredResolution", 5000);
    machine_.timer.HoldElsewhere(5000);
  }
};

TEST_F(TimerReachTest, TheChildsMedianDecidesOnBothKindsOfBuild) {
  struct Case {
    const char* name;
    std::function<void(platform::SimMachine&)> arrange;
    TimerReach reach;
    double median;  // 0: no median
  };
  const Case kCases[] = {
      {"a system-wide build",
       [](platform::SimMachine& m) { m.timer.SetRequestReach(RequestReach::kSystemWide); },
       TimerReach::kOtherPrograms, 1.5},
      {"a per-process build",
       [](platform::SimMachine& m) { m.timer.SetRequestReach(RequestReach::kPerProcess); },
       TimerReach::kAskersOnly, 15.625},
      {"the child cannot start",
       [](platform::SimMachine& m) { m.processes.Unregister(kDownloadedExe); },
       TimerReach::kUnmeasured, 0},
      {"the child prints something else",
       [](platform::SimMachine& m) {
         m.processes.Register(kDownloadedExe, [](const std::wstring&) {
           platform::SimProcesses::Outcome outcome = platform::SimProcesses::Outcome::Ends(0, 5);
           outcome.output = "Sleep(1) median 0.0001 ms over 300 wakes\r\n";
           return outcome;
         });
       },
       TimerReach::kUnmeasured, 0},
      {"the child fails",
       [](platform::SimMachine& m) { m.processes.RegisterFixed(kDownloadedExe, 1, 5); },
       TimerReach::kUnmeasured, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    platform::SimMachine machine;
    platform::ScopedSystem system(machine.system());
    PrepareInstall(machine);
    machine.services.Seed(kServiceName, {L"Veltrane", L"\"C:\\x\\Veltrane.exe\" --service"},
                          ServiceRunState::kRunning);
    machine.registry.Seed({platform::Hive::kLocalMachine, kProductKeyPath, L"DesiredResolution"},
                          5000u);
    machine.timer.HoldElsewhere(5000);
    c.arrange(machine);
    const TimerReachFinding finding = MeasureTimerReach();
    EXPECT_EQ(finding.reach, c.reach);
    EXPECT_EQ(finding.held, 5000u);
    EXPECT_NEAR(finding.medianMs, c.median, 0.005);
    EXPECT_EQ(
        machine.processes.command_lines(),
        std::vector<std::wstring>{L"\"C:\\Users\\me\\Downloads\\Veltrane.exe\" --timer-probe"});
  }
}

TEST_F(TimerReachTest, NothingHeldStartsNoChild) {
  SeedProduct(L"DesiredResolution", 5000);
  SeedInstalledService(ServiceRunState::kStopped);
  EXPECT_EQ(MeasureTimerReach().reach, TimerReach::kNothingHeld);
  EXPECT_TRUE(machine_.processes.command_lines().empty());
}

// The child's line crosses a process boundary: anything but a plausible median is no answer.
TEST_F(TimerReachTest, OnlyAPlausibleMedianIsRead) {
  struct Case {
    const wchar_t* output;
    std::optional<double> median;
  };
  const Case kCases[] = {
      {L"Sleep(1) median 1.5000 ms over 300 wakes\r\n", 1.5},
      {L"Sleep(1) median 15.6250 ms over 52 wakes\n", 15.625},
      {L"Sleep(1) median nan ms over 300 wakes", std::nullopt},
      {L"Sleep(1) median 1e308 ms over 300 wakes", std::nullopt},
      {L"Sleep(1) median -1.0 ms over 300 wakes", std::nullopt},
      {L"Sleep(1) median 1.5 ms over 0 wakes", std::nullopt},
      {L"Sleep(1) median 1.5 ms over 301 wakes", std::nullopt},
      {L"Sleep(1) median 1.5 ms", std::nullopt},
      {L"", std::nullopt},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.output)));
    EXPECT_EQ(ParseProbeMedian(c.output), c.median);
  }
}

TEST_F(TimerReachTest, StatusHealthAndTheInstallSayWhatWasMeasured) {
  machine_.timer.SetRequestReach(RequestReach::kPerProcess);
  ASSERT_TRUE(InstallTimerService(5000, true));
  const std::wstring askers =
      L"Held period 0.5000 ms: only programs that ask for it get the held period on this "
      L"Windows build (measured: a program that asks for nothing wakes from Sleep(1) in 15.62";
  EXPECT_NE(Out().find(askers), std::wstring::npos) << Out();
  machine_.console.ClearOutput();
  EXPECT_EQ(PrintTimerStatus(), 0);
  EXPECT_NE(Out().find(askers), std::wstring::npos) << Out();
  const HealthCheck row = CheckTimerReach();
  EXPECT_EQ(row.status, HealthStatus::Informational);
  EXPECT_EQ(row.expected, L"reaches other programs");
  EXPECT_EQ(row.live.rfind(L"only programs that ask for it get the held period on this Windows "
                           L"build (Sleep(1) in a program that asks for nothing: 15.62",
                           0),
            0u)
      << row.live;

  machine_.timer.SetRequestReach(RequestReach::kSystemWide);
  machine_.console.ClearOutput();
  EXPECT_EQ(PrintTimerStatus(), 0);
  EXPECT_NE(Out().find(L"Held period 0.5000 ms: reaches other programs (measured: a program "
                       L"that asks for nothing wakes from Sleep(1) in 1.50"),
            std::wstring::npos)
      << Out();
  EXPECT_EQ(CheckTimerReach().status, HealthStatus::Passing);
}

}  // namespace
