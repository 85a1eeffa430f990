// --status, --start and --stop.
#include <gtest/gtest.h>

#include "service/install.h"
#include "service_fixture.h"

namespace {

using platform::ServiceRunState;

class ServiceStatusTest : public ServiceTest {
 protected:
  // The lines before the CPU and GPU probe lines.
  std::wstring TimerLines() {
    // When the probe heading is missing, find returns npos and substr(0, npos) keeps the whole
    // output, so a status without probe lines is still compared in full.
    const std::wstring out = Out();
    return out.substr(0, out.find(L"PPM tweaks:"));
  }
};

// With no service, no product key and no global flag, status still returns 0 and reports each
// absence as a line of its own instead of failing.
TEST_F(ServiceStatusTest, NothingInstalled) {
  // Values are in 100 ns units: 156250 prints as 15.6250 ms and 5000 as 0.5000 ms.
  machine_.timer.SetRange(156250, 5000, 156250);
  EXPECT_EQ(PrintTimerStatus(), 0);
  EXPECT_EQ(TimerLines(),
            L"Current timer resolution: 15.6250 ms (kernel range 0.5000-15.6250 ms)\n"
            L"GlobalTimerResolutionRequests: <not set> (per-process only)\n"
            L"Service: not installed. Run Veltrane.exe to benchmark and install it.\n"
            L"Held period: nothing is held\n");
}

// The service line compares DesiredResolution with AppliedResolution. Equal values add nothing. A
// smaller applied value (5000 against 5070) means another process asks for finer. A larger one
// (10000) means the request is not honoured. An absent applied value prints as 0.0000 ms with no
// remark.
TEST_F(ServiceStatusTest, RunningServiceLineComparesRequestAndKernel) {
  struct Case {
    const char* name;
    std::optional<std::uint32_t> desired, applied;
    std::wstring line;
  };
  const Case kCases[] = {
      {"equal", 5070, 5070,
       L"Service: RUNNING (auto-start, LocalSystem), requesting 0.5070 ms; kernel reports "
       L"0.5070 ms\n"},
      {"finer", 5070, 5000,
       L"Service: RUNNING (auto-start, LocalSystem), requesting 0.5070 ms; kernel reports "
       L"0.5000 ms (another process asks for finer)\n"},
      {"coarser", 5070, 10000,
       L"Service: RUNNING (auto-start, LocalSystem), requesting 0.5070 ms; kernel reports "
       L"1.0000 ms (request NOT honoured)\n"},
      {"nothing applied yet",
       5070,
       {},
       L"Service: RUNNING (auto-start, LocalSystem), requesting 0.5070 ms; kernel reports "
       L"0.0000 ms\n"},
  };
  // The service is seeded once as running; each case changes only the registry values, so every
  // case sees the same service state.
  SeedInstalledService(ServiceRunState::kRunning);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Output and the product key are wiped on each pass, so no earlier case's lines or
    // AppliedResolution can leak in; the "nothing applied yet" case depends on this delete to
    // leave AppliedResolution absent.
    machine_.console.ClearOutput();
    (void)machine_.registry.DeleteTree(platform::Hive::kLocalMachine, kProductKeyPath);
    if (c.desired) SeedProduct(L"DesiredResolution", *c.desired);
    if (c.applied) SeedProduct(L"AppliedResolution", *c.applied);
    EXPECT_EQ(PrintTimerStatus(), 0);
    EXPECT_NE(Out().find(c.line), std::wstring::npos) << Out();
  }
}

// A stopped service with a saved period sends the user to --start and shows the configured value
// both raw and in ms (5070 gives 0.5070 ms), beside the binary path taken from the seeded service.
TEST_F(ServiceStatusTest, InstalledButStoppedWithItsConfiguredPeriod) {
  SeedInstalledService();
  SeedProduct(L"DesiredResolution", 5070);
  // An explicit DWORD 0 must print as "0", apart from an absent value's "<not set>", though both
  // still mean per-process only.
  machine_.registry.Seed(
      {platform::Hive::kLocalMachine, kKernelKeyPath, L"GlobalTimerResolutionRequests"}, 0u);
  EXPECT_EQ(PrintTimerStatus(), 0);
  const std::wstring lines = TimerLines();
  EXPECT_NE(lines.find(L"GlobalTimerResolutionRequests: 0 (per-process only)\n"
                       L"Service: installed but not running (see --start).\n"
                       L"Configured resolution: 5070 (0.5070 ms) at "
                       L"C:\\Program Files\\Veltrane\\Veltrane.exe\n"),
            std::wstring::npos)
      << lines;
}

// A string value under the flag's name is not read as a DWORD, so status shows it as not set
// rather than as 1.
TEST_F(ServiceStatusTest, AGlobalFlagOfAnotherTypeReadsAsNotSet) {
  machine_.registry.Seed(
      {platform::Hive::kLocalMachine, kKernelKeyPath, L"GlobalTimerResolutionRequests"},
      std::wstring(L"1"));
  EXPECT_EQ(PrintTimerStatus(), 0);
  EXPECT_NE(Out().find(L"GlobalTimerResolutionRequests: <not set> (per-process only)\n"),
            std::wstring::npos);
}

// Without PpmApplied and GpuApplied both probe lines say "not applied" and give the simulated CPU
// and GPU findings; setting both to 1 switches both lines to the applied wording.
TEST_F(ServiceStatusTest, ProbeLinesSayWhetherTheStepsWereApplied) {
  EXPECT_EQ(PrintTimerStatus(), 0);
  EXPECT_NE(Out().find(L"PPM tweaks: not applied (running at 2200 MHz with headroom to 3600 MHz; "
                       L"not treating as locked)\n"
                       L"GPU tweaks: not applied (no PCI display adapters enumerated  \u00b7  HAGS "
                       L"off)\n"),
            std::wstring::npos)
      << Out();
  SeedProduct(L"PpmApplied", 1);
  SeedProduct(L"GpuApplied", 1);
  // Cleared so the second search sees only the second status.
  machine_.console.ClearOutput();
  EXPECT_EQ(PrintTimerStatus(), 0);
  EXPECT_NE(Out().find(L"PPM tweaks: applied (PERFCHECK 0 ms, core parking off, idle thresholds "
                       L"95%)\nGPU tweaks: applied (HAGS, overlays, NVIDIA/AMD driver profile)\n"),
            std::wstring::npos)
      << Out();
}

// With no service, both start and stop return 1; the message is checked on the stop path.
TEST_F(ServiceStatusTest, StopWithNothingInstalledFails) {
  EXPECT_EQ(StartOrStopTimerService(false), 1);
  EXPECT_EQ(Err(), L"Service is not installed.\n");
  EXPECT_EQ(StartOrStopTimerService(true), 1);
}

// "Not installed" is said only of a service that does not exist.
TEST_F(ServiceStatusTest, AServiceThatCannotBeOpenedIsNotCalledMissing) {
  // The service exists but opening it is denied, so the message carries the error code (access
  // denied shows as 5) rather than "not installed".
  SeedInstalledService();
  machine_.services.FailNext(platform::ServiceOp::kOpen, support::ErrorCode::kAccessDenied);
  EXPECT_EQ(StartOrStopTimerService(true), 1);
  EXPECT_EQ(Err(), L"OpenService failed (error 5).\n");
}

// A manager that refuses to open fails before any service lookup, and its message carries no error
// code.
TEST_F(ServiceStatusTest, ARefusingManagerFails) {
  machine_.services.RefuseManager(true);
  EXPECT_EQ(StartOrStopTimerService(true), 1);
  EXPECT_EQ(Err(), L"OpenSCManager failed.\n");
}

// A start runs the dispatcher in-process through the fixture's installed program, so the simulated
// timer sees the service's own request of 5070. A second start on a running service still succeeds
// and prints again, and the stop releases the request.
TEST_F(ServiceStatusTest, StartThenStopTheInstalledService) {
  SeedInstalledService();
  SeedProduct(L"DesiredResolution", 5070);
  EXPECT_EQ(StartOrStopTimerService(true), 0);
  EXPECT_EQ(machine_.timer.OwnRequest(), 5070u);
  EXPECT_EQ(StartOrStopTimerService(true), 0);  // already running is fine
  EXPECT_EQ(StartOrStopTimerService(false), 0);
  EXPECT_FALSE(machine_.timer.OwnRequest().has_value());
  EXPECT_EQ(Out(), L"Service started.\nService started.\nService stopped.\n");
}

// A start error on the current service and a hanging stop on the legacy service both return 1.
// Each outcome is printed on standard output, and nothing goes to the error stream.
TEST_F(ServiceStatusTest, OutcomesThatFailArePrintedAsInformation) {
  SeedInstalledService();
  machine_.services.SetStartError(kServiceName, 1053);
  EXPECT_EQ(StartOrStopTimerService(true), 1);
  machine_.services.Seed(kLegacyServiceName, {}, ServiceRunState::kRunning);
  machine_.services.SetStopHangs(kLegacyServiceName, true);
  EXPECT_EQ(StartOrStopTimerService(false), 1);
  EXPECT_EQ(Out(), L"Service failed to start.\nService did not stop cleanly.\n");
  EXPECT_EQ(Err(), L"");
}

}  // namespace
