// --status, --start and --stop.
#include "app/output.h"
#include "platform/kernel_timer.h"
#include "platform/registry.h"
#include "platform/system.h"
#include "service/install.h"
#include "service/service_control.h"
#include "service/service_values.h"
#include "service/timer_reach.h"
#include "tweaks/cpu_probe.h"
#include "tweaks/gpu_probe.h"

namespace {

// There are three outcomes. A missing value reads as not set, any non-zero DWORD reads as
// system-wide, and zero reads as per-process only.
std::wstring GlobalRequestsText() {
  const auto value = ReadMachineDword(kKernelKey, kGlobalRequestsValue);
  if (!value) return L"<not set> (per-process only)";
  return *value != 0 ? L"1 (system-wide requests)" : L"0 (per-process only)";
}

// Prints one line for the service state, and a state not handled in the switch prints nothing.
// While the service runs, a missing desired or applied value reads as 0 and drops the suffix.
void PrintServiceLine() {
  switch (QueryTimerServiceState()) {
    case ServiceState::NotInstalled:
      PrintInfo(Format(L"Service: not installed. Run Veltrane.exe to benchmark and install it."));
      return;
    case ServiceState::Running: {
      const std::uint32_t desired = ReadProductDword(kDesiredResolution).value_or(0);
      const std::uint32_t applied = ReadProductDword(kAppliedResolution).value_or(0);
      const wchar_t* suffix = L"";
      // A smaller applied period is finer. With desired 5000 and applied 4000, another process
      // holds a finer request; with applied 6000, the kernel gave a coarser period than was asked.
      if (desired != 0 && applied != 0 && applied < desired) {
        suffix = L" (another process asks for finer)";
      } else if (desired != 0 && applied != 0 && applied > desired) {
        suffix = L" (request NOT honoured)";
      }
      PrintInfo(
          Format(L"Service: RUNNING (auto-start, LocalSystem), requesting %.4f ms; kernel "
                 L"reports %.4f ms%ls",
                 Ms(desired), Ms(applied), suffix));
      return;
    }
    case ServiceState::Stopped:
      PrintInfo(Format(L"Service: installed but not running (see --start)."));
      return;
  }
}

std::wstring InstalledPathText() {
  auto path = platform::Sys().registry.ReadString(
      {platform::Hive::kLocalMachine, kProductKey, kInstallPathValue});
  // When the product key holds no install path, the computed InstalledExePath is shown instead.
  return path ? *path : InstalledExePath();
}

}  // namespace

// Always returns 0: a read or probe that fails only changes or drops its own line.
int PrintTimerStatus() {
  // An unreadable timer gets no line rather than a line of zeros.
  if (const auto range = platform::Sys().kernel_timer.Query()) {
    PrintInfo(Format(L"Current timer resolution: %.4f ms (kernel range %.4f-%.4f ms)",
                     Ms(range->current), Ms(range->finest), Ms(range->coarsest)));
  }
  PrintInfo(Format(L"GlobalTimerResolutionRequests: %ls", GlobalRequestsText().c_str()));
  PrintServiceLine();
  // This line appears only when the desired resolution can be read.
  if (const auto desired = ReadProductDword(kDesiredResolution)) {
    PrintInfo(Format(L"Configured resolution: %u (%.4f ms) at %ls", *desired, Ms(*desired),
                     InstalledPathText().c_str()));
  }
  // The flag is only a request to Windows: whether other programs get the held period is
  // measured, not read.
  PrintInfo(TimerReachLine(MeasureTimerReach()));
  const gui::CpuProbeView cpu = ProbeCpu();
  if (!cpu.ppmApplied) {
    PrintInfo(Format(L"PPM tweaks: not applied (%ls)", cpu.reason.c_str()));
  } else {
    PrintInfo(
        Format(L"PPM tweaks: applied (PERFCHECK %u ms, core parking off, idle thresholds "
               L"95%%)",
               cpu.perfCheckMs));
  }
  const gui::GpuProbeView gpu = ProbeGpu();
  if (!gpu.gpuApplied) {
    PrintInfo(Format(L"GPU tweaks: not applied (%ls)", gpu.summary.c_str()));
  } else {
    PrintInfo(Format(L"GPU tweaks: applied (HAGS, overlays, NVIDIA/AMD driver profile)"));
  }
  return 0;
}

// Returns 0 when the service reached the requested state and 1 on any failure.
int StartOrStopTimerService(bool start) {
  auto& services = platform::Sys().services;
  auto manager = services.OpenManager(platform::manager_access::kConnect);
  if (!manager) {
    PrintError(Format(L"OpenSCManager failed."));
    return 1;
  }
  namespace access = platform::service_access;
  auto service =
      services.Open(**manager, kServiceName, access::kStart | access::kStop | access::kQueryStatus);
  if (!service) {
    // Only a not-found error is reported as not installed; other open failures show their Win32
    // error.
    if (service.error().code == support::ErrorCode::kNotFound) {
      PrintError(Format(L"Service is not installed."));
    } else {
      PrintError(Format(L"OpenService failed (error %u).", service.error().win32_error));
    }
    return 1;
  }
  bool ok = false;
  if (start) {
    const support::Status started = services.Start(**service);
    // A start that fails because the service already runs still counts, but only if the wait then
    // sees it running within kServiceWaitMs.
    ok = (started || started.error().win32_error == platform::service_error::kAlreadyRunning) &&
         WaitForServiceState(**service, platform::ServiceRunState::kRunning, kServiceWaitMs);
    PrintInfo(Format(ok ? L"Service started." : L"Service failed to start."));
  } else {
    // The two stops are separate statements, so the legacy stop runs even when the current one
    // fails; ok needs both.
    const bool current_stopped = StopServiceByName(kServiceName);
    const bool legacy_stopped = StopServiceByName(kLegacyServiceName);
    ok = current_stopped && legacy_stopped;
    PrintInfo(Format(ok ? L"Service stopped." : L"Service did not stop cleanly."));
  }
  return ok ? 0 : 1;
}
