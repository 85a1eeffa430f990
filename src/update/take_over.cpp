#include "update/take_over.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "app/output.h"
#include "health/guard_task.h"
#include "health/login_entry.h"
#include "health/monitor_settings.h"
#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/processes.h"
#include "platform/registry.h"
#include "platform/services.h"
#include "platform/system.h"
#include "platform/task_scheduler.h"
#include "service/installed_copy.h"
#include "service/replace_file.h"
#include "service/same_path.h"
#include "service/service_control.h"
#include "update/running_copies.h"
#include "update/startup_shortcuts.h"
#include "update/stopped_services.h"

namespace update {
namespace {

constexpr int kSameVersionPolls = 15;
constexpr int kExitPolls = 20;
constexpr std::uint32_t kPollMs = 100;
constexpr std::uint32_t kTerminateWaitMs = 5000;
constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
// The machine's Run key as 32-bit programs see it.
constexpr wchar_t kRunKey32[] = L"Software\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kRunValue[] = L"Veltrane";
constexpr wchar_t kGuardTask[] = L"Veltrane Guard";

std::wstring Quoted(const std::wstring& path) { return L"\"" + path + L"\""; }

std::wstring FolderOf(const std::wstring& path) { return path.substr(0, path.find_last_of(L'\\')); }

bool Start(const std::wstring& exe, const std::wstring& args) {
  const std::wstring line = args.empty() ? Quoted(exe) : Quoted(exe) + L" " + args;
  return platform::Sys().processes.Start(line, FolderOf(exe), false).ok();
}

// The "Veltrane" service's command line; nullopt when there is no such service or it
// cannot be read.
std::optional<platform::ServiceConfig> ServiceConfigOf() {
  auto& services = platform::Sys().services;
  auto manager = services.OpenManager(platform::manager_access::kConnect);
  if (!manager) return std::nullopt;
  auto service = services.Open(**manager, kServiceName, platform::service_access::kQueryConfig);
  if (!service) return std::nullopt;
  auto config = services.QueryConfig(**service);
  if (!config) return std::nullopt;
  return *config;
}

bool PointServiceAt(platform::ServiceConfig config, const std::wstring& exe) {
  auto& services = platform::Sys().services;
  auto manager = services.OpenManager(platform::manager_access::kConnect);
  if (!manager) return false;
  auto service = services.Open(
      **manager, kServiceName,
      platform::service_access::kQueryConfig | platform::service_access::kChangeConfig);
  if (!service) return false;
  config.binary_path = Quoted(exe) + L" --service";
  return services.ChangeConfig(**service, config).ok();
}

struct Candidate {
  std::wstring path;
  ProductVersion version;
  bool running = false;
};

// The newest copy above `mine`: the installed copy or a running copy. The service's
// command line and the machine's Run value count only where they name the installed copy
// itself, which is already among these: anything else they name was written by whoever
// could write there, and is never started elevated.
std::optional<Candidate> NewestAbove(const ProductVersion& mine,
                                     const std::vector<RunningCopy>& running) {
  std::vector<Candidate> found;
  if (const auto version = ExecutableVersion(InstalledExePath()); version && *version > mine)
    found.push_back({InstalledExePath(), *version, false});
  for (const RunningCopy& copy : running) {
    if (copy.version && *copy.version > mine) found.push_back({copy.path, *copy.version, true});
  }
  if (found.empty()) return std::nullopt;
  return *std::max_element(found.begin(), found.end(),
                           [](const auto& a, const auto& b) { return a.version < b.version; });
}

bool AnyWithVersion(const std::vector<RunningCopy>& copies, const ProductVersion& version) {
  return std::any_of(copies.begin(), copies.end(),
                     [&](const RunningCopy& copy) { return copy.version == version; });
}

// Asks each older copy's windows to make way. True when one answers that it stays: its
// steps run, and ending it would leave Windows settings half changed.
bool AnyRefusesToClose(const std::vector<RunningCopy>& copies) {
  auto& desktop = platform::Sys().desktop;
  bool refused = false;
  for (const auto& window : desktop.TopLevelWindows()) {
    if (std::none_of(copies.begin(), copies.end(),
                     [&](const RunningCopy& copy) { return copy.id == window.process_id; }))
      continue;
    const auto answer = desktop.SendRegisteredMessage(window.handle, kReplaceMessage);
    if (answer && *answer == static_cast<std::uint64_t>(ReplaceAnswer::kRefused)) refused = true;
  }
  return refused;
}

// Asks older running copies to close, then ends those that neither go nor refuse (hung
// ones). False when one refused or is still alive after all that.
bool CloseOlderCopies(const ProductVersion& mine) {
  auto& sys = platform::Sys();
  const auto older = [&] {
    std::vector<RunningCopy> copies = FindRunningCopies();
    std::erase_if(copies,
                  [&](const RunningCopy& copy) { return !copy.version || *copy.version >= mine; });
    return copies;
  };
  const std::vector<RunningCopy> asked = older();
  if (asked.empty()) return true;
  if (!AnyRefusesToClose(asked)) {
    for (int poll = 0; poll < kExitPolls && !older().empty(); ++poll) sys.clock.Sleep(kPollMs);
    for (const RunningCopy& copy : older()) {
      (void)sys.processes.Terminate(copy.id, 1);
      (void)sys.processes.Wait(copy.id, kTerminateWaitMs);
    }
    if (older().empty()) {
      AppendLog(L"Closed the older Veltrane so this version can take over.");
      return true;
    }
  }
  AppendLog(L"An older Veltrane is still running. This copy left it in place.");
  return false;
}

// Puts this copy's image over the installed one. False when it is not in place: then
// every startup entry stays as it was, as none may name a file outside the install folder.
bool InstallThisCopy() {
  const std::wstring installed = InstalledExePath();
  const std::optional<platform::ServiceConfig> config = ServiceConfigOf();
  // A service that runs the installed file is stopped so it starts again on the new one.
  StoppedServices services;
  if (!config || IsInstalledCopy(ExecutableOfCommandLine(config->binary_path))) {
    if (!services.StopRunning()) {
      AppendLog(
          L"Could not replace the installed copy. Startup stays as it was. The Veltrane "
          L"service did not stop.");
      return false;
    }
  }
  const std::wstring error = InstallRunningImage();
  (void)services.StartAgain();
  if (!error.empty()) {
    AppendLog(L"Could not replace the installed copy. Startup stays as it was. " + error);
    return false;
  }
  AppendLog(L"Installed this Veltrane over the previous copy.");
  return true;
}

// A path whose file name is the product's and whose readable version is below `mine`.
bool IsOlderProductExecutable(const std::wstring& exe, const ProductVersion& mine) {
  const std::optional<ProductVersion> version = ExecutableVersion(exe);
  return IsProductExecutableName(exe) && version && *version < mine;
}

void PointRunValuesAt(const std::wstring& startup, const ProductVersion& mine) {
  auto& registry = platform::Sys().registry;
  const platform::RegPath values[] = {{platform::Hive::kCurrentUser, kRunKey, kRunValue},
                                      {platform::Hive::kLocalMachine, kRunKey, kRunValue},
                                      {platform::Hive::kLocalMachine, kRunKey32, kRunValue}};
  for (const platform::RegPath& value : values) {
    const auto text = registry.ReadString(value);
    if (!text || !IsOlderProductExecutable(ExecutableOfCommandLine(*text), mine)) continue;
    if (registry.WriteString(value, Quoted(startup)).ok())
      AppendLog(L"Startup now launches " + startup + L".");
  }
}

// Steps 6-10: the service, the sign-in entry, the Run values, the startup shortcuts and
// the guard task all start the installed copy.
void PointStartupAt(const std::wstring& startup, const ProductVersion& mine) {
  auto& sys = platform::Sys();
  if (const auto config = ServiceConfigOf();
      config && !IsSamePath(ExecutableOfCommandLine(config->binary_path), startup)) {
    const bool was_running = IsServiceRunning(kServiceName);
    if (PointServiceAt(*config, startup)) {
      AppendLog(L"The startup service now runs " + startup + L".");
      if (was_running && !IsServiceRunning(kServiceName)) (void)StartServiceByName(kServiceName);
    }
  }
  const MonitorSettings settings = LoadMonitorSettings();
  if (settings.launchAtLogin && settings.startupAsked) UpdateLoginEntry(true);
  PointRunValuesAt(startup, mine);
  RetargetStartupShortcuts(
      startup, [&](const std::wstring& target) { return IsOlderProductExecutable(target, mine); });
  if (const auto guard = sys.task_scheduler.Exists(kGuardTask); guard && *guard) CreateGuardTask();
}

}  // namespace

void ShowRunningCopy() {
  // The running copy may take the foreground from this one, which the user just started.
  platform::Sys().desktop.AllowAnyForeground();
  Broadcast(kShowMessage);
}

void Broadcast(const std::wstring& message) {
  auto& desktop = platform::Sys().desktop;
  for (const auto& window : desktop.TopLevelWindows())
    (void)desktop.PostRegisteredMessage(window.handle, message);
}

bool TakeOverFromOtherCopies(const std::wstring& args) {
  auto& sys = platform::Sys();
  const std::wstring self = sys.environment.ExecutablePath();
  const std::optional<ProductVersion> mine = ExecutableVersion(self);
  if (!mine) return true;
  // A copy of this very version that is just closing gets a moment to go.
  bool same_version = AnyWithVersion(FindRunningCopies(), *mine);
  for (int poll = 1; poll < kSameVersionPolls && same_version; ++poll) {
    sys.clock.Sleep(kPollMs);
    same_version = AnyWithVersion(FindRunningCopies(), *mine);
  }
  if (const auto newer = NewestAbove(*mine, FindRunningCopies())) {
    AppendLog(L"A newer Veltrane is installed. Opening that copy.");
    if (newer->running) {
      ShowRunningCopy();
    } else {
      (void)Start(newer->path, args);
    }
    return false;
  }
  const std::wstring installed = InstalledExePath();
  const bool self_installed = RunsFromInstalledCopy();
  // Only the installed copy is ever a startup path: a copy elsewhere may be replaced by
  // whoever can write there, and the service runs what it names as LocalSystem.
  bool startup_installed = self_installed;
  if (!same_version) {
    if (!CloseOlderCopies(*mine)) {
      ShowRunningCopy();
      return false;
    }
    if (!self_installed) startup_installed = InstallThisCopy();
  } else if (!self_installed) {
    startup_installed = ExecutableVersion(installed).has_value();
  }
  if (startup_installed) PointStartupAt(installed, *mine);
  if (same_version || AnyWithVersion(FindRunningCopies(), *mine)) {
    ShowRunningCopy();
    return false;
  }
  if (startup_installed && !self_installed) {
    AppendLog(L"Opening the installed Veltrane.");
    if (Start(installed, args)) return false;
    AppendLog(L"The installed copy did not open. This copy will stay open.");
  }
  return true;
}

void DeleteLeftovers() {
  ::DeleteLeftovers(platform::Sys().environment.ExecutablePath());
  ::DeleteLeftovers(InstalledExePath());
}

bool RelaunchWithShow() {
  // The update put the verified release at the installed path, in a folder only
  // administrators write; the path this copy ran from may be anyone's to fill meanwhile.
  const std::wstring installed = InstalledExePath();
  if (!ExecutableVersion(installed)) return false;
  platform::Sys().desktop.AllowAnyForeground();
  return Start(installed, L"--show");
}

}  // namespace update
