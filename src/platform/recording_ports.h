// The ports of a RecordingView besides the registry: each reads through to the machine
// and logs what it would change, keeping it so that later reads see it.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>

#include "platform/console.h"
#include "platform/disk_cache.h"
#include "platform/driver_profile.h"
#include "platform/files.h"
#include "platform/power.h"
#include "platform/processes.h"
#include "platform/recording_view.h"
#include "platform/services.h"
#include "platform/shell.h"
#include "platform/system_restore.h"
#include "platform/task_scheduler.h"

namespace platform {

class RecordingPower final : public Power {
 public:
  RecordingPower(Power& machine, RecordingView& view) : machine_(machine), view_(view) {}
  support::Result<std::vector<ProcessorPower>> ProcessorInformation(std::uint32_t count) override;
  support::Result<support::Guid> ActiveScheme() override;
  support::Status SetActiveScheme(const support::Guid& scheme) override;
  support::Result<std::uint32_t> ReadValueIndex(const support::Guid& scheme,
                                                const support::Guid& subgroup,
                                                const support::Guid& setting,
                                                PowerSource source) override;
  support::Status WriteValueIndex(const support::Guid& scheme, const support::Guid& subgroup,
                                  const support::Guid& setting, PowerSource source,
                                  std::uint32_t value) override;
  support::Status WriteSettingAttributes(const support::Guid& subgroup,
                                         const support::Guid& setting,
                                         std::uint32_t attributes) override;
  PowerSchemeList EnumerateSchemes() override;
  // A scheme a tool would add (a duplicated plan).
  void AddScheme(const support::Guid& scheme);

 private:
  using Key = std::tuple<std::wstring, std::wstring, std::wstring, PowerSource>;
  Power& machine_;
  RecordingView& view_;
  std::optional<support::Guid> active_;
  std::map<Key, std::uint32_t> values_;
  std::set<std::wstring> added_schemes_;
};

class RecordingServices final : public Services {
 public:
  RecordingServices(Services& machine, RecordingView& view) : machine_(machine), view_(view) {}
  support::Result<std::unique_ptr<ServiceManagerHandle>> OpenManager(std::uint32_t access) override;
  support::Result<std::unique_ptr<ServiceHandle>> Open(ServiceManagerHandle& manager,
                                                       const std::wstring& name,
                                                       std::uint32_t access) override;
  support::Result<std::unique_ptr<ServiceHandle>> Create(ServiceManagerHandle& manager,
                                                         const std::wstring& name,
                                                         const ServiceConfig& config) override;
  support::Status ChangeConfig(ServiceHandle& service, const ServiceConfig& config) override;
  support::Status SetDescription(ServiceHandle& service, const std::wstring& description) override;
  support::Status SetFailureActions(ServiceHandle& service, const FailureActions& actions) override;
  support::Status SetRequiredPrivileges(ServiceHandle& service,
                                        const std::vector<std::wstring>& privileges) override;
  support::Status SetSidType(ServiceHandle& service, ServiceSidType type) override;
  support::Result<ServiceConfig> QueryConfig(ServiceHandle& service) override;
  support::Status Start(ServiceHandle& service) override;
  support::Result<ServiceStatus> Control(ServiceHandle& service, std::uint32_t control) override;
  support::Result<ServiceStatus> QueryStatus(ServiceHandle& service) override;
  support::Status Delete(ServiceHandle& service) override;
  support::Status RunDispatcher(const std::wstring& name, ServiceMainFunction main) override;
  support::Result<std::unique_ptr<ServiceStatusHandle>> RegisterControlHandler(
      const std::wstring& name, ServiceControlHandler handler, void* context) override;
  support::Status SetStatus(ServiceStatusHandle& handle, const ServiceStatus& status) override;
  std::unique_ptr<WaitableEvent> NewEvent() override;
  support::Status ChangeStartType(ServiceHandle& service, std::uint32_t start_type) override;
  support::Result<FailureActions> QueryFailureActions(ServiceHandle& service) override;
  support::Status ClearFailureActions(ServiceHandle& service) override;

 private:
  void Log(ServiceHandle& service, const std::wstring& what, const std::wstring& before,
           const std::wstring& after);
  Services& machine_;
  RecordingView& view_;
  std::map<std::wstring, std::uint32_t> start_types_;  // by service name
  std::map<std::wstring, ServiceRunState> states_;
};

class RecordingProcesses final : public Processes {
 public:
  RecordingProcesses(Processes& machine, RecordingView& view, ToolInterpreter tools)
      : machine_(machine), view_(view), tools_(std::move(tools)) {}
  support::Result<std::uint32_t> RunHidden(const std::wstring& command_line,
                                           std::uint32_t timeout_ms) override;
  support::Result<CapturedRun> RunCaptured(const std::wstring& command_line,
                                           std::uint32_t timeout_ms,
                                           std::size_t max_bytes) override;
  support::Result<std::vector<std::wstring>> ImageNames() override;
  support::Result<ProcessEnd> RunProcess(const std::wstring& exe, const std::wstring& command_line,
                                         const std::wstring& work_dir, std::uint32_t timeout_ms,
                                         bool kill_on_timeout, bool no_window) override;
  support::Result<std::uint32_t> Start(const std::wstring& command_line,
                                       const std::wstring& work_dir, bool hidden) override;
  std::vector<Entry> List() override;
  support::Status Terminate(std::uint32_t id, std::uint32_t exit_code) override;
  support::Result<std::uint32_t> Wait(std::uint32_t id, std::uint32_t timeout_ms) override;

 private:
  Processes& machine_;
  RecordingView& view_;
  ToolInterpreter tools_;
};

class RecordingFiles final : public Files {
 public:
  RecordingFiles(Files& machine, RecordingView& view, std::wstring log_file)
      : machine_(machine), view_(view), log_file_(std::move(log_file)) {}
  bool Exists(const std::wstring& path) override;
  bool IsDirectory(const std::wstring& path) override;
  support::Status CreateDirectory(const std::wstring& path) override;
  support::Result<std::string> ReadAll(const std::wstring& path) override;
  support::Result<std::uint64_t> LastWriteTime(const std::wstring& path) override;
  support::Status WriteNew(const std::wstring& path, std::string_view bytes) override;
  support::Status Append(const std::wstring& path, std::string_view bytes) override;
  support::Status MoveReplace(const std::wstring& from, const std::wstring& to) override;
  support::Status Copy(const std::wstring& from, const std::wstring& to, bool overwrite) override;
  support::Status Delete(const std::wstring& path) override;
  support::Status RemoveEmptyDirectory(const std::wstring& path) override;
  support::Status DeleteAtReboot(const std::wstring& path) override;
  std::vector<std::wstring> List(const std::wstring& folder, const std::wstring& pattern) override;
  support::Status CreateProtectedDirectory(const std::wstring& path) override;
  support::Result<FolderTrust> QueryFolderTrust(const std::wstring& path) override;
  support::Status ProtectDirectory(const std::wstring& path) override;
  support::Result<std::string> ReadAtMost(const std::wstring& path,
                                          std::uint64_t max_bytes) override;
  support::Status WriteNewFlushed(const std::wstring& path, std::string_view bytes) override;
  support::Status CopyRunningExecutable(const std::wstring& to) override;
  support::Result<FileVersion> ReadFileVersion(const std::wstring& path) override;
  support::Result<std::unique_ptr<HeldFile>> OpenHeld(const std::wstring& path) override;
  support::Result<std::unique_ptr<FileStream>> CreateStream(const std::wstring& path) override;
  support::Result<std::unique_ptr<FileStream>> CreateNewStream(const std::wstring& path) override;
  support::Status CopyHeld(const HeldFile& from, const std::wstring& to) override;
  support::Result<FileIdentity> Identity(const std::wstring& path) override;
  support::Result<FileIdentity> RunningImageIdentity() override;
  support::Result<std::uint64_t> FreeSpace(const std::wstring& folder) override;
  support::Result<std::uint64_t> FileSize(const std::wstring& path) override;
  support::Result<std::string> ReadBytes(const std::wstring& path, std::uint64_t offset,
                                         std::size_t count) override;
  support::Result<std::vector<FolderEntry>> ListEntries(const std::wstring& folder) override;
  support::Status DeleteTree(const std::wstring& folder) override;

 private:
  support::Status Log(const std::wstring& path, const std::wstring& what);
  Files& machine_;
  RecordingView& view_;
  std::wstring log_file_;
};

class RecordingTaskScheduler final : public TaskScheduler {
 public:
  RecordingTaskScheduler(TaskScheduler& machine, RecordingView& view)
      : machine_(machine), view_(view) {}
  support::Status RegisterFromXml(const std::wstring& name, const std::wstring& xml,
                                  TaskRunAs run_as) override;
  support::Status Delete(const std::wstring& name) override;
  support::Result<bool> Exists(const std::wstring& name) override;

 private:
  TaskScheduler& machine_;
  RecordingView& view_;
  std::map<std::wstring, bool> registered_;
};

class RecordingSystemRestore final : public SystemRestore {
 public:
  RecordingSystemRestore(SystemRestore& machine, RecordingView& view)
      : machine_(machine), view_(view) {}
  support::Status AllowCallbacks() override { return machine_.AllowCallbacks(); }
  support::Result<RestorePointResult> SetRestorePoint(const RestorePointRequest& request) override;
  support::Result<std::optional<RestorePoint>> NewestRestorePoint() override;

 private:
  SystemRestore& machine_;
  RecordingView& view_;
};

class RecordingDiskCache final : public DiskCache {
 public:
  RecordingDiskCache(DiskCache& machine, RecordingView& view) : machine_(machine), view_(view) {}
  support::Result<std::unique_ptr<DriveHandle>> OpenDrive(std::uint32_t number) override;
  support::Result<DiskCacheInformation> ReadCacheInformation(DriveHandle& drive) override;
  support::Status WriteCacheInformation(DriveHandle& drive,
                                        const DiskCacheInformation& information) override;

 private:
  DiskCache& machine_;
  RecordingView& view_;
  std::map<std::uint32_t, DiskCacheInformation> written_;
};

class RecordingDriverProfile final : public DriverProfile {
 public:
  RecordingDriverProfile(DriverProfile& machine, RecordingView& view)
      : machine_(machine), view_(view) {}
  support::Status Open() override { return machine_.Open(); }
  support::Result<std::uint32_t> GetSetting(std::uint32_t setting_id) override;
  support::Status SetSetting(std::uint32_t setting_id, std::uint32_t value) override;
  support::Status Save() override;
  void Close() override { machine_.Close(); }

 private:
  DriverProfile& machine_;
  RecordingView& view_;
  std::map<std::uint32_t, std::uint32_t> settings_;
};

class RecordingShell final : public Shell {
 public:
  RecordingShell(Shell& machine, RecordingView& view) : machine_(machine), view_(view) {}
  bool RunElevated(const std::wstring& exe_path, const std::wstring& parameters) override;
  support::Result<std::uint32_t> RunElevatedAndWait(const std::wstring& exe_path,
                                                    const std::wstring& parameters) override;
  void ShowMessage(const std::wstring& caption, const std::wstring& text,
                   MessageIcon icon) override;
  std::vector<std::wstring> StartupFolders() override { return machine_.StartupFolders(); }
  support::Result<std::wstring> LinkTarget(const std::wstring& link) override {
    return machine_.LinkTarget(link);
  }
  support::Status RetargetLink(const std::wstring& link, const std::wstring& target) override;

 private:
  Shell& machine_;
  RecordingView& view_;
};

// No console: what a step prints while it is planned describes changes not made, and
// no question is asked.
class SilentConsole final : public Console {
 public:
  bool IsConsole(StdStream) override { return false; }
  bool IsRedirected(StdStream) override { return false; }
  void Write(StdStream, std::wstring_view) override {}
  std::optional<std::wstring> ReadLine(std::size_t) override { return std::nullopt; }
  bool AttachToParent() override { return false; }
  bool Allocate() override { return false; }
  void SetTitle(const std::wstring&) override {}
  void ReopenStreams() override {}
  void SetBreakHandler(std::function<void()>) override {}
};

}  // namespace platform
