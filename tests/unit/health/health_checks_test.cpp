// RunHealthChecks over simulated machines: the list, each check's reading of the machine,
// tool faults and cancellation.
#include "health/health_checks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <random>

#include "health/tweak_checks.h"
#include "unit/app/sim_fixture.h"

namespace {

using platform::Hive;
using S = HealthStatus;

// Display adapters sit under this key as numbered subkeys such as "0000" and "0002". SeedAdapter,
// the DriverVersion seed and the DisableDynamicPstate seeds all build on it, so the graphics rows
// only find the adapters these tests seed if the checks read this same class key.
constexpr wchar_t kClassKey[] =
    L"SYSTEM\\CurrentControlSet\\Control\\Class\\{4d36e968-e325-11ce-bfc1-08002be10318}";
const support::Guid kProcessor{
    0x54533251, 0x82be, 0x4824, {0x96, 0xc1, 0x47, 0xb6, 0x0b, 0x74, 0x0d, 0x00}};
const support::Guid kPerfCheck{
    0x4d2b0152, 0x7d5c, 0x498b, {0x88, 0xe2, 0x34, 0x34, 0x53, 0x92, 0xa2, 0xc5}};

// The simulated process table is keyed on these full paths. Unregistering or re-registering them
// is how the fault tests break the compression check, whose answers name Get-MMAgent, and the trim
// check, whose answers name fsutil.
constexpr wchar_t kPowerShell[] = L"C:\\Windows\\system32\\WindowsPowerShell\\v1.0\\powershell.exe";
constexpr wchar_t kFsutil[] = L"C:\\Windows\\system32\\fsutil.exe";

// A machine of its own for each table row, with the tool stand-ins.
struct World {
  World() { m.tools.Install(); }
  platform::SimMachine m;
};

// Read, change and write back the whole tool state, so the trim flags keep whatever an earlier
// call set.
void SetCompression(World& w, bool on) {
  auto state = w.m.tools.state();
  state.memory_compression = on;
  w.m.tools.SetState(state);
}

// Sets only one flag to 1: with refs true it is the ReFS flag, otherwise the NTFS one. The trim
// rows show that only the NTFS value decides the status: ReFS off with NTFS 0 passes, and NTFS 1
// needs attention.
void SetTrimOff(World& w, bool refs) {
  auto state = w.m.tools.state();
  (refs ? state.refs_disable_delete_notify : state.disable_delete_notify) = 1;
  w.m.tools.SetState(state);
}

void SeedDword(World& w, Hive hive, const std::wstring& key, const std::wstring& value,
               std::uint32_t data) {
  w.m.registry.Seed({hive, key, value}, data);
}

// Writes ProviderName and DriverDesc under kClassKey\index. A provider of "NVIDIA" is what makes
// the NVIDIA-only rows appear, such as gpu.NV_PWR and gpu.NV_TELEMETRY.
void SeedAdapter(World& w, const wchar_t* index, const wchar_t* provider, const wchar_t* desc) {
  const std::wstring key = std::wstring(kClassKey) + L"\\" + index;
  w.m.registry.Seed({Hive::kLocalMachine, key, L"ProviderName"}, std::wstring(provider));
  w.m.registry.Seed({Hive::kLocalMachine, key, L"DriverDesc"}, std::wstring(desc));
}

class HealthChecksTest : public SimMachineTest {
 protected:
  // Linear search that returns the first row with this id, or nullptr. The pointer points into
  // `checks`, so it is valid only while that vector lives.
  static const HealthCheck* Find(const std::vector<HealthCheck>& checks, const std::wstring& id) {
    for (const HealthCheck& check : checks) {
      if (check.id == id) return &check;
    }
    return nullptr;
  }
  HealthChecksTest() { machine_.tools.Install(); }
};

TEST_F(HealthChecksTest, FreshMachineListsEveryCheckInOrderAndLogsTheSummary) {
  // nullptr means no cancel flag, so every check runs.
  const std::vector<HealthCheck> checks = RunHealthChecks(nullptr);
  // 10 fixed, 22 processor, 3 storage power, 6 graphics rows for every machine, 2 storage.
  ASSERT_EQ(checks.size(), 43u);
  // The fixed order puts the ten fixed checks first, then the first processor row at index 10.
  // Traced with the 22 processor rows at 10–31, storage power starts at 32 (storage.ASPM) and
  // graphics at 35 (gpu.HAGS) through 40 (gpu.MMPRIO). The two storage checks follow at 41 and 42.
  const wchar_t* kFirst[] = {
      L"timer.service",   L"timer.global",       L"timer.effective", L"timer.reach",
      L"gpu.driver",      L"util.afterburner",   L"util.rtss",       L"util.afterburner-task",
      L"memory.pagefile", L"memory.compression", L"power.CPMINCORES"};
  for (std::size_t i = 0; i < std::size(kFirst); ++i) EXPECT_EQ(checks[i].id, kFirst[i]);
  EXPECT_EQ(checks[32].id, L"storage.ASPM");
  EXPECT_EQ(checks[35].id, L"gpu.HAGS");
  EXPECT_EQ(checks[40].id, L"gpu.MMPRIO");
  EXPECT_EQ(checks[41].id, L"storage.sysmain");
  EXPECT_EQ(checks[42].id, L"storage.trim");
  // Nothing is applied on a fresh machine: the log says how many need attention.
  const std::wstring log = Log();
  // Only fragments of the summary line are matched, because its count depends on how many checks
  // need attention.
  EXPECT_NE(log.find(L"  health  "), std::wstring::npos);
  EXPECT_NE(log.find(L" need attention.\r\n"), std::wstring::npos);
}

TEST_F(HealthChecksTest, EachCheckReadsTheMachine) {
  const std::wstring kKernel = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\kernel";
  const std::wstring kProduct = L"SOFTWARE\\Veltrane";
  const std::wstring kMonitor = L"Software\\Veltrane\\Monitor";
  const std::wstring kMemory =
      L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Memory Management";
  const std::wstring kX86 = L"C:\\Program Files (x86)";
  // One config is reused for the Veltrane, Quantick and SysMain rows. Its automatic start type is
  // why "sysmain automatic" reports "start type 2", while the disabled seed reports 4.
  const platform::ServiceConfig svc{L"S", L"\"C:\\s.exe\"", platform::ServiceStartType::kAuto};
  struct Case {
    const char* name;
    std::function<void(World&)> setup;
    const wchar_t* id;
    S status;
    const wchar_t* live;
  };
  // Each row sets up a fresh World and names one check by id, with the status and the exact live
  // text that check must report.
  const Case kCases[] = {
      {"timer service running",
       [&](World& w) { w.m.services.Seed(L"Veltrane", svc, platform::ServiceRunState::kRunning); },
       L"timer.service", S::Passing, L"Veltrane service is running"},
      {"only the legacy service runs",
       [&](World& w) { w.m.services.Seed(L"Quantick", svc, platform::ServiceRunState::kRunning); },
       L"timer.service", S::Passing, L"legacy Quantick service is running"},
      {"timer service stopped",
       [&](World& w) { w.m.services.Seed(L"Veltrane", svc, platform::ServiceRunState::kStopped); },
       L"timer.service", S::NeedsAttention, L"service is installed but not running"},
      {"no timer service", [](World&) {}, L"timer.service", S::NeedsAttention,
       L"service is not installed"},
      {"manager refused", [&](World& w) { w.m.services.RefuseManager(true); }, L"timer.service",
       S::Inaccessible, L"service control manager could not be queried"},
      {"global flag set",
       [&](World& w) {
         SeedDword(w, Hive::kLocalMachine, kKernel, L"GlobalTimerResolutionRequests", 1);
       },
       L"timer.global", S::Passing, L"GlobalTimerResolutionRequests = 1"},
      {"global flag 0",
       [&](World& w) {
         SeedDword(w, Hive::kLocalMachine, kKernel, L"GlobalTimerResolutionRequests", 0);
       },
       L"timer.global", S::NeedsAttention, L"GlobalTimerResolutionRequests = 0"},
      {"global flag absent", [](World&) {}, L"timer.global", S::Inaccessible, L"value unreadable"},
      {"global check turned off",
       [&](World& w) { SeedDword(w, Hive::kCurrentUser, kMonitor, L"Disabled_timer.global", 1); },
       L"timer.global", S::Disabled, L"value unreadable"},
      {"kernel 0.05 ms coarser than saved",
       [&](World& w) {
         // The timer works in 100 ns units: the saved 10000 is 1.0000 ms. The third range value is
         // what the check reports, so 10500 reads as "1.0500 ms". That is 0.05 ms coarser than
         // saved and still passes, while 10501 in the next row needs attention.
         SeedDword(w, Hive::kLocalMachine, kProduct, L"DesiredResolution", 10000);
         w.m.timer.SetRange(156250, 5000, 10500);
       },
       L"timer.effective", S::Passing, L"kernel reports 1.0500 ms"},
      {"kernel 0.0501 ms coarser than saved",
       [&](World& w) {
         SeedDword(w, Hive::kLocalMachine, kProduct, L"DesiredResolution", 10000);
         w.m.timer.SetRange(156250, 5000, 10501);
       },
       L"timer.effective", S::NeedsAttention, L"kernel reports 1.0501 ms"},
      {"kernel finer than saved: another program asked for more",
       [&](World& w) {
         SeedDword(w, Hive::kLocalMachine, kProduct, L"DesiredResolution", 10000);
         // A current resolution finer than the saved one passes: another program asking for more
         // cannot hurt the saved goal.
         w.m.timer.SetRange(156250, 5000, 5000);
       },
       L"timer.effective", S::Passing, L"kernel reports 0.5000 ms"},
      {"nothing saved", [](World&) {}, L"timer.effective", S::Informational,
       L"kernel reports 15.6250 ms"},
      {"query fails",
       [&](World& w) {
         // A failed query is an Error, not Inaccessible, and its live text names the failing call.
         w.m.timer.FailNext(platform::TimerOp::kQuery, support::ErrorCode::kFailed);
       },
       L"timer.effective", S::Error, L"NtQueryTimerResolution failed"},
      {"driver recorded",
       [&](World& w) {
         SeedAdapter(w, L"0002", L"NVIDIA", L"NVIDIA GeForce RTX 4070");
         // The version goes under the same "0002" subkey as the adapter. The live text joins the
         // description and the version with two spaces.
         w.m.registry.Seed(
             {Hive::kLocalMachine, std::wstring(kClassKey) + L"\\0002", L"DriverVersion"},
             std::wstring(L"31.0.15.5222"));
       },
       L"gpu.driver", S::Informational, L"NVIDIA GeForce RTX 4070  31.0.15.5222"},
      {"no driver recorded", [](World&) {}, L"gpu.driver", S::NeedsAttention,
       L"no display driver version was found in the display class"},
      {"afterburner running",
       [&](World& w) {
         w.m.files.Seed(kX86 + L"\\MSI Afterburner\\MSIAfterburner.exe", "MZ");
         // The process name differs from the file name in case, yet the row expects "running", so
         // the match ignores case.
         w.m.processes.SetImageNames({L"System", L"msiafterburner.EXE"});
       },
       L"util.afterburner", S::Passing, L"installed and running"},
      {"afterburner idle",
       [&](World& w) { w.m.files.Seed(kX86 + L"\\MSI Afterburner\\MSIAfterburner.exe", "MZ"); },
       L"util.afterburner", S::Passing, L"installed, not running"},
      {"afterburner absent", [](World&) {}, L"util.afterburner", S::Informational,
       L"not installed"},
      {"rtss present",
       [&](World& w) { w.m.files.Seed(kX86 + L"\\RivaTuner Statistics Server\\RTSS.exe", "MZ"); },
       L"util.rtss", S::Passing, L"RTSS.exe is present"},
      {"logon task present",
       [&](World& w) { w.m.task_scheduler.Seed(L"Veltrane Afterburner", L"x"); },
       L"util.afterburner-task", S::Informational, L"scheduled task Veltrane Afterburner exists"},
      {"logon task absent", [](World&) {}, L"util.afterburner-task", S::Informational,
       L"no Veltrane Afterburner logon task"},
      {"task list unreadable", [](World& w) { w.m.task_scheduler.SetServiceRunning(false); },
       L"util.afterburner-task", S::Informational, L"the task list could not be read (0x80041315)"},
      {"paging file set",
       [&](World& w) {
         // A non-empty multi-string passes. A single empty string needs attention, while an absent
         // value is Inaccessible even though the live text is the same.
         w.m.registry.Seed({Hive::kLocalMachine, kMemory, L"PagingFiles"},
                           std::vector<std::wstring>{L"?:\\pagefile.sys"});
       },
       L"memory.pagefile", S::Passing, L"PagingFiles is set"},
      {"paging file empty",
       [&](World& w) {
         w.m.registry.Seed({Hive::kLocalMachine, kMemory, L"PagingFiles"},
                           std::vector<std::wstring>{L""});
       },
       L"memory.pagefile", S::NeedsAttention, L"PagingFiles is empty"},
      {"paging file unreadable", [](World&) {}, L"memory.pagefile", S::Inaccessible,
       L"PagingFiles is empty"},
      {"compression on", [](World&) {}, L"memory.compression", S::NeedsAttention,
       L"MemoryCompression = True"},
      {"compression off", [&](World& w) { SetCompression(w, false); }, L"memory.compression",
       S::Passing, L"MemoryCompression = False"},
      {"sysmain absent", [](World&) {}, L"storage.sysmain", S::Informational,
       L"SysMain is not installed"},
      {"sysmain disabled",
       [&](World& w) {
         w.m.services.Seed(L"SysMain",
                           {L"SysMain", L"svchost", platform::ServiceStartType::kDisabled},
                           platform::ServiceRunState::kStopped);
       },
       L"storage.sysmain", S::Passing, L"start type 4"},
      {"sysmain automatic",
       [&](World& w) { w.m.services.Seed(L"SysMain", svc, platform::ServiceRunState::kRunning); },
       L"storage.sysmain", S::NeedsAttention, L"start type 2"},
      {"sysmain unreadable", [&](World& w) { w.m.services.RefuseManager(true); },
       L"storage.sysmain", S::Inaccessible, L"start type unreadable"},
      {"trim on for NTFS, off for ReFS", [&](World& w) { SetTrimOff(w, true); }, L"storage.trim",
       S::Passing, L"DisableDeleteNotify = 0"},
      {"trim off for NTFS, on for ReFS", [&](World& w) { SetTrimOff(w, false); }, L"storage.trim",
       S::NeedsAttention, L"DisableDeleteNotify = 1"},
      {"scheduling on",
       [&](World& w) {
         SeedDword(w, Hive::kLocalMachine, L"SYSTEM\\CurrentControlSet\\Control\\GraphicsDrivers",
                   L"HwSchMode", 2);
       },
       L"gpu.HAGS", S::Passing, L"2"},
      {"scheduling seeded back to 1",
       [&](World& w) {
         SeedDword(w, Hive::kLocalMachine, L"SYSTEM\\CurrentControlSet\\Control\\GraphicsDrivers",
                   L"HwSchMode", 1);
       },
       L"gpu.HAGS", S::NeedsAttention, L"1"},
      {"game mode is read per user",
       [&](World& w) {
         // The machine-wide value is 1 and the current user's is 0. The check reports 0, so it
         // reads the per-user value.
         SeedDword(w, Hive::kLocalMachine, L"SOFTWARE\\Microsoft\\GameBar", L"AutoGameModeEnabled",
                   1);
         SeedDword(w, Hive::kCurrentUser, L"SOFTWARE\\Microsoft\\GameBar", L"AutoGameModeEnabled",
                   0);
       },
       L"gpu.GAMEMODE", S::NeedsAttention, L"0"},
      {"perfcheck applied",
       [&](World& w) {
         w.m.power.Seed(platform::SimPower::kBalanced, kProcessor, kPerfCheck,
                        platform::PowerSource::kAc, 5000);
       },
       L"power.PERFCHECK", S::Passing, L"5000"},
      {"perfcheck drifted",
       [&](World& w) {
         w.m.power.Seed(platform::SimPower::kBalanced, kProcessor, kPerfCheck,
                        platform::PowerSource::kAc, 15);
       },
       L"power.PERFCHECK", S::NeedsAttention, L"15"},
      {"perfcheck not applied, CPU step left off",
       [&](World& w) {
         w.m.power.Seed(platform::SimPower::kBalanced, kProcessor, kPerfCheck,
                        platform::PowerSource::kAc, 15);
         // Want_cpu = 0 under the monitor key turns the same drifted value of 15 into
         // Informational instead of NeedsAttention.
         SeedDword(w, Hive::kCurrentUser, kMonitor, L"Want_cpu", 0);
       },
       L"power.PERFCHECK", S::Informational, L"15"},
      {"driver profile read",
       [&](World& w) {
         SeedAdapter(w, L"0000", L"NVIDIA", L"NVIDIA GeForce RTX 4070");
         // Installs a driver-profile library holding the listed settings. Without it, the "no
         // driver profile library" row shows the NVIDIA rows reading as Inaccessible.
         w.m.driver_profile.Install({{0x1057EB71, 1}, {0x00CE2691, 0}});
       },
       L"gpu.NV_PWR", S::Passing, L"1"},
      {"two NVIDIA adapters, one with dynamic P-states",
       [&](World& w) {
         SeedAdapter(w, L"0000", L"NVIDIA", L"NVIDIA GeForce RTX 4070");
         SeedAdapter(w, L"0001", L"NVIDIA", L"NVIDIA GeForce RTX 3060");
         // Only the first of the two NVIDIA adapters matches, and the row needs attention with "1
         // of 2 adapters match".
         SeedDword(w, Hive::kLocalMachine, std::wstring(kClassKey) + L"\\0000",
                   L"DisableDynamicPstate", 1);
         SeedDword(w, Hive::kLocalMachine, std::wstring(kClassKey) + L"\\0001",
                   L"DisableDynamicPstate", 0);
       },
       L"gpu.NV_DPS", S::NeedsAttention, L"1 of 2 adapters match"},
      {"no driver profile library",
       [&](World& w) { SeedAdapter(w, L"0000", L"NVIDIA", L"NVIDIA GeForce RTX 4070"); },
       L"gpu.NV_TFQ", S::Inaccessible, L"NVIDIA profile could not be read"},
      {"class-1 entry the CPU lacks", [](World&) {}, L"power.CPMINCORES1", S::Unsupported,
       L"unreadable"},
      {"unreadable entry", [](World&) {}, L"power.CPMINCORES", S::Inaccessible, L"unreadable"},
      {"no active scheme",
       [&](World& w) {
         // Failing the active-scheme query makes the power rows unreadable. storage.ASPM then
         // reports Inaccessible rather than a value.
         w.m.power.FailNext(platform::PowerOp::kActiveScheme, support::ErrorCode::kFailed);
       },
       L"storage.ASPM", S::Inaccessible, L"unreadable"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The World is declared before the guard, so the guard is destroyed first and the platform
    // never points at a destroyed machine.
    World world;
    // Routes platform calls to this row's machine while the guard lives, so RunHealthChecks reads
    // what `setup` seeded.
    platform::ScopedSystem guard(world.m.system());
    c.setup(world);
    const std::vector<HealthCheck> checks = RunHealthChecks(nullptr);
    const HealthCheck* check = Find(checks, c.id);
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->status, c.status);
    EXPECT_EQ(check->live, c.live);
  }
}

}  // namespace

namespace {

// Every fault below must leave both tool rows Unknown, whatever the tool printed.
TEST_F(HealthChecksTest, ToolsThatFailNeverPass) {
  struct Case {
    const char* name;
    std::function<void(platform::SimProcesses&)> fault;
    const wchar_t* compressionLive;
    const wchar_t* trimLive;
  };
  const Case kCases[] = {
      {"missing tools",
       [](platform::SimProcesses& p) {
         p.Unregister(kPowerShell);
         p.Unregister(kFsutil);
       },
       L"Get-MMAgent returned nothing", L"fsutil returned nothing"},
      {"tools that hang past the limit",
       [](platform::SimProcesses& p) {
         // This output would pass both checks, but the 60000 ms duration puts the tool past its
         // time limit. The check must drop the answer as if nothing was returned.
         auto hang = [](const std::wstring&) {
           platform::SimProcesses::Outcome o;
           o.duration_ms = 60000;
           o.output = "NTFS DisableDeleteNotify = 0\r\nFalse\r\n";
           return o;
         };
         p.Register(kPowerShell, hang);
         p.Register(kFsutil, hang);
       },
       L"Get-MMAgent returned nothing", L"fsutil returned nothing"},
      {"tools that fail with words in their message",
       [](platform::SimProcesses& p) {
         // A non-zero exit whose message holds "False" and "= 0". The live text carries the
         // message, but a failing tool never counts as an answer.
         auto fail = [](const std::wstring&) {
           platform::SimProcesses::Outcome o;
           o.exit_code = 1;
           o.output = "Error: False = 0 access denied\r\n";
           return o;
         };
         p.Register(kPowerShell, fail);
         p.Register(kFsutil, fail);
       },
       L"Error: False = 0 access denied", L"Error: False = 0 access denied"},
      {"tools that answer with their help text",
       [](platform::SimProcesses& p) {
         // Help text that contains "DisableDeleteNotify = 0" still yields "unrecognised answer",
         // so a matching substring alone is not taken as a reading.
         auto help = [](const std::wstring&) {
           platform::SimProcesses::Outcome o;
           o.output = "Usage: fsutil behavior query <option> (DisableDeleteNotify = 0 | 1)\r\n";
           return o;
         };
         p.Register(kPowerShell, help);
         p.Register(kFsutil, help);
       },
       L"unrecognised answer from Get-MMAgent", L"unrecognised answer from fsutil"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    World world;
    platform::ScopedSystem guard(world.m.system());
    c.fault(world.m.processes);
    const std::vector<HealthCheck> checks = RunHealthChecks(nullptr);
    const HealthCheck* compression = Find(checks, L"memory.compression");
    const HealthCheck* trim = Find(checks, L"storage.trim");
    ASSERT_TRUE(compression && trim);
    EXPECT_EQ(compression->status, S::Unknown);
    EXPECT_EQ(compression->live, c.compressionLive);
    EXPECT_EQ(trim->status, S::Unknown);
    EXPECT_EQ(trim->live, c.trimLive);
  }
}

// Taking an unreadable service manager or service for "not installed" would pass a check
// that read nothing. The tweak rows alone open one service, the telemetry one.
TEST_F(HealthChecksTest, ServiceRowThatCannotBeReadIsNotAPass) {
  struct Case {
    const char* name;
    bool refuseManager, refuseOpen;
    S status;
    const wchar_t* live;
  };
  const Case kCases[] = {
      {"not installed", false, false, S::Passing, L"not installed"},
      {"manager refused", true, false, S::Inaccessible, L"start type unreadable"},
      {"service open refused", false, true, S::Inaccessible, L"start type unreadable"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    World world;
    platform::ScopedSystem guard(world.m.system());
    // An NVIDIA adapter is needed for gpu.NV_TELEMETRY, the one tweak row that opens a service, to
    // exist at all.
    SeedAdapter(world, L"0000", L"NVIDIA", L"NVIDIA GeForce RTX 4070");
    world.m.services.RefuseManager(c.refuseManager);
    if (c.refuseOpen) {
      // Refuses only the next service open, which the test expects to be the telemetry row's.
      world.m.services.FailNext(platform::ServiceOp::kOpen, support::ErrorCode::kAccessDenied, 5);
    }
    std::vector<HealthCheck> checks;
    // Appending still succeeds when the service manager is refused; the refusal shows only in the
    // row's status.
    ASSERT_TRUE(AppendTweakChecks(checks, nullptr));
    const HealthCheck* check = Find(checks, L"gpu.NV_TELEMETRY");
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->status, c.status);
    EXPECT_EQ(check->live, c.live);
    // The 31 tweak rows are the 22 processor, 3 storage power and 6 graphics rows. Together with
    // the 10 fixed and 2 storage checks they make the 43 of a fresh machine.
    EXPECT_EQ(checks.size(), 31u + 20u);  // the 20 NVIDIA rows join the tweak rows
  }
}

TEST_F(HealthChecksTest, CancelReturnsTheChecksDoneAndLogsNothing) {
  // PowerShell is first called by the tenth check, memory.compression, at index 9.
  std::atomic<bool> cancel{false};
  // The user cancels while the tenth check waits for PowerShell.
  machine_.processes.Register(kPowerShell, [&cancel](const std::wstring&) {
    cancel = true;
    return platform::SimProcesses::Outcome{};
  });
  const std::vector<HealthCheck> checks = RunHealthChecks(&cancel);
  ASSERT_EQ(checks.size(), 9u);
  EXPECT_EQ(checks.back().id, L"memory.pagefile");
  EXPECT_EQ(Log().find(L"health"), std::wstring::npos);
}

}  // namespace

namespace {

// Over random machines: the list never changes shape, a repair step is only offered where
// a repair can help, and nothing a tool failed to report passes.
TEST_F(HealthChecksTest, PropertiesOverRandomMachines) {
  // A fixed seed makes every run draw the same twelve machines, so a failing round can be
  // replayed.
  std::mt19937 random(20261209);
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    World world;
    platform::ScopedSystem guard(world.m.system());
    // Each coin is the low bit of one draw. The order of the coin() calls below fixes which
    // machine each round gets.
    auto coin = [&random] { return (random() & 1) != 0; };
    if (coin()) SeedAdapter(world, L"0001", L"NVIDIA", L"NVIDIA RTX");
    if (coin()) SeedAdapter(world, L"0002", L"Advanced Micro Devices, Inc.", L"AMD Radeon");
    if (coin()) SetCompression(world, false);
    if (coin()) SetTrimOff(world, false);
    const bool toolsFail = coin();
    if (toolsFail) {
      world.m.processes.Unregister(kPowerShell);
      world.m.processes.Unregister(kFsutil);
    }
    if (coin()) world.m.services.RefuseManager(true);
    // Wrapped because FailNext spans two lines; it fails only the next active-scheme query.
    if (coin())
      world.m.power.FailNext(platform::PowerOp::kActiveScheme, support::ErrorCode::kFailed);
    // Each Want_ value left at 0 turns off one step, moving its rows towards Informational.
    for (const wchar_t* value : {L"Want_cpu", L"Want_gpu", L"Want_storage"}) {
      if (coin()) SeedDword(world, Hive::kCurrentUser, L"Software\\Veltrane\\Monitor", value, 0);
    }
    const std::vector<HealthCheck> checks = RunHealthChecks(nullptr);
    // A lower bound rather than an exact count, because seeded adapters add rows.
    EXPECT_GE(checks.size(), 42u);
    for (const HealthCheck& check : checks) {
      SCOPED_TRACE(support::ToUtf8(check.id));
      // Rows that pass, are turned off or are unsupported must never offer a repair step.
      if (check.status == S::Passing || check.status == S::Disabled ||
          check.status == S::Unsupported) {
        EXPECT_TRUE(check.repairStep.empty());
      }
      EXPECT_FALSE(check.explanation.empty());
      EXPECT_NE(check.checkedAt, 0u);
      // With both tools removed, neither tool row may report anything but Unknown.
      if (toolsFail && (check.id == L"memory.compression" || check.id == L"storage.trim")) {
        EXPECT_EQ(check.status, S::Unknown);
      }
    }
  }
}

}  // namespace
