#include "platform/recording_ports.h"

#include <cwchar>

#include "support/guid_parse.h"

namespace platform {

namespace {

std::wstring SourceText(PowerSource source) { return source == PowerSource::kAc ? L"AC" : L"DC"; }

std::wstring StartTypeText(std::uint32_t start_type) {
  switch (start_type) {
    case 2:
      return L"2 (automatic)";
    case 3:
      return L"3 (manual)";
    case 4:
      return L"4 (disabled)";
    default:
      return std::to_wstring(start_type);
  }
}

// A service handle of the view: the machine's handle (none for a service the view made)
// and the service's name, under which its recorded changes are kept.
class ViewServiceHandle final : public ServiceHandle {
 public:
  ViewServiceHandle(std::unique_ptr<ServiceHandle> inner, std::wstring name)
      : inner(std::move(inner)), name(std::move(name)) {}
  std::unique_ptr<ServiceHandle> inner;
  std::wstring name;
};

// What a service runs and when it starts, as one value.
std::wstring ConfigText(const ServiceConfig& config) {
  return config.binary_path + L", start " +
         StartTypeText(static_cast<std::uint32_t>(config.start_type));
}

ViewServiceHandle& ViewHandle(ServiceHandle& service) {
  return static_cast<ViewServiceHandle&>(service);
}

support::PortError NoMachineHandle() {
  return support::Fail(support::ErrorCode::kNotFound, L"service made by the plan", 1060);
}

// A drive handle of the view, remembering its number.
class ViewDriveHandle final : public DriveHandle {
 public:
  ViewDriveHandle(std::unique_ptr<DriveHandle> inner, std::uint32_t number)
      : inner(std::move(inner)), number(number) {}
  std::unique_ptr<DriveHandle> inner;
  std::uint32_t number;
};

class DiscardingStream final : public FileStream {
 public:
  support::Status Write(std::string_view) override { return {}; }
  support::Status Close() override { return {}; }
};

}  // namespace

// Power.

support::Result<std::vector<ProcessorPower>> RecordingPower::ProcessorInformation(
    std::uint32_t count) {
  return machine_.ProcessorInformation(count);
}

support::Result<support::Guid> RecordingPower::ActiveScheme() {
  if (active_) return *active_;
  return machine_.ActiveScheme();
}

support::Status RecordingPower::SetActiveScheme(const support::Guid& scheme) {
  const auto current = ActiveScheme();
  const std::wstring before = current ? support::GuidText(*current) : L"(unread)";
  if (before != support::GuidText(scheme)) {
    view_.Record({L"Active power plan", before, support::GuidText(scheme)});
  }
  active_ = scheme;
  return {};
}

support::Result<std::uint32_t> RecordingPower::ReadValueIndex(const support::Guid& scheme,
                                                              const support::Guid& subgroup,
                                                              const support::Guid& setting,
                                                              PowerSource source) {
  const auto it = values_.find(Key{support::GuidText(scheme), support::GuidText(subgroup),
                                   support::GuidText(setting), source});
  if (it != values_.end()) return it->second;
  return machine_.ReadValueIndex(scheme, subgroup, setting, source);
}

support::Status RecordingPower::WriteValueIndex(const support::Guid& scheme,
                                                const support::Guid& subgroup,
                                                const support::Guid& setting, PowerSource source,
                                                std::uint32_t value) {
  const auto current = ReadValueIndex(scheme, subgroup, setting, source);
  view_.Record({L"Power setting " + support::GuidText(setting) + L" (" + SourceText(source) +
                    L") of plan " + support::GuidText(scheme),
                current ? std::to_wstring(*current) : L"(absent)", std::to_wstring(value)});
  values_[Key{support::GuidText(scheme), support::GuidText(subgroup), support::GuidText(setting),
              source}] = value;
  return {};
}

support::Status RecordingPower::WriteSettingAttributes(const support::Guid&,
                                                       const support::Guid& setting,
                                                       std::uint32_t attributes) {
  view_.Record({L"Power setting " + support::GuidText(setting) + L" attributes", L"(unread)",
                std::to_wstring(attributes)});
  return {};
}

PowerSchemeList RecordingPower::EnumerateSchemes() {
  PowerSchemeList list = machine_.EnumerateSchemes();
  for (const std::wstring& text : added_schemes_) {
    bool listed = false;
    for (const support::Guid& scheme : list.schemes) {
      listed = listed || support::GuidText(scheme) == text;
    }
    if (!listed) list.schemes.push_back(*support::ParseGuid(text));
  }
  return list;
}

void RecordingPower::AddScheme(const support::Guid& scheme) {
  added_schemes_.insert(support::GuidText(scheme));
}

// Services.

// The view only reads the machine's services, so it asks for no more than reading needs:
// a plan runs without the rights the changes would take.
support::Result<std::unique_ptr<ServiceManagerHandle>> RecordingServices::OpenManager(
    std::uint32_t) {
  return machine_.OpenManager(manager_access::kConnect);
}

support::Result<std::unique_ptr<ServiceHandle>> RecordingServices::Open(
    ServiceManagerHandle& manager, const std::wstring& name, std::uint32_t) {
  auto inner =
      machine_.Open(manager, name, service_access::kQueryConfig | service_access::kQueryStatus);
  if (!inner) return inner.error();
  return std::unique_ptr<ServiceHandle>(
      std::make_unique<ViewServiceHandle>(std::move(inner).value(), name));
}

support::Result<std::unique_ptr<ServiceHandle>> RecordingServices::Create(
    ServiceManagerHandle& manager, const std::wstring& name, const ServiceConfig& config) {
  // As the manager: a name that is taken is not created again.
  if (states_.count(name) != 0 || machine_.Open(manager, name, service_access::kQueryStatus)) {
    return support::Fail(support::ErrorCode::kAlreadyExists, name, service_error::kExists);
  }
  view_.Record({L"Service " + name, L"(absent)", ConfigText(config)});
  states_[name] = ServiceRunState::kStopped;
  return std::unique_ptr<ServiceHandle>(std::make_unique<ViewServiceHandle>(nullptr, name));
}

void RecordingServices::Log(ServiceHandle& service, const std::wstring& what,
                            const std::wstring& before, const std::wstring& after) {
  view_.Record({L"Service " + ViewHandle(service).name + what, before, after});
}

support::Status RecordingServices::ChangeConfig(ServiceHandle& service,
                                                const ServiceConfig& config) {
  const auto current = QueryConfig(service);
  Log(service, L" configuration", current ? ConfigText(*current) : L"(unread)", ConfigText(config));
  start_types_[ViewHandle(service).name] = static_cast<std::uint32_t>(config.start_type);
  return {};
}

support::Status RecordingServices::SetDescription(ServiceHandle& service,
                                                  const std::wstring& description) {
  Log(service, L" description", L"(as it is)", description);
  return {};
}

support::Status RecordingServices::SetFailureActions(ServiceHandle& service,
                                                     const FailureActions& actions) {
  Log(service, L" recovery", L"(as it is)",
      std::to_wstring(actions.restart_delays_ms.size()) + L" restart(s)");
  return {};
}

support::Status RecordingServices::SetRequiredPrivileges(ServiceHandle& service,
                                                         const std::vector<std::wstring>&) {
  Log(service, L" privileges", L"(as they are)", L"restricted");
  return {};
}

support::Status RecordingServices::SetSidType(ServiceHandle& service, ServiceSidType type) {
  Log(service, L" SID type", L"(as it is)", std::to_wstring(static_cast<std::uint32_t>(type)));
  return {};
}

support::Result<ServiceConfig> RecordingServices::QueryConfig(ServiceHandle& service) {
  ViewServiceHandle& handle = ViewHandle(service);
  if (!handle.inner) return NoMachineHandle();
  auto config = machine_.QueryConfig(*handle.inner);
  if (!config) return config;
  const auto it = start_types_.find(handle.name);
  if (it == start_types_.end()) return config;
  ServiceConfig changed = *config;
  changed.start_type = static_cast<ServiceStartType>(it->second);
  return changed;
}

support::Status RecordingServices::Start(ServiceHandle& service) {
  const auto status = QueryStatus(service);
  if (status && status->state == ServiceRunState::kRunning) {
    return support::Fail(support::ErrorCode::kFailed, L"StartService",
                         service_error::kAlreadyRunning);
  }
  Log(service, L"", L"stopped", L"running");
  states_[ViewHandle(service).name] = ServiceRunState::kRunning;
  return {};
}

support::Result<ServiceStatus> RecordingServices::Control(ServiceHandle& service,
                                                          std::uint32_t control) {
  auto status = QueryStatus(service);
  if (!status) return status;
  if (control != service_control::kStop) return status;
  if (status->state == ServiceRunState::kStopped) {
    return support::Fail(support::ErrorCode::kFailed, L"ControlService", service_error::kNotActive);
  }
  Log(service, L"", L"running", L"stopped");
  states_[ViewHandle(service).name] = ServiceRunState::kStopped;
  ServiceStatus stopped = *status;
  stopped.state = ServiceRunState::kStopped;
  stopped.process_id = 0;
  return stopped;
}

support::Result<ServiceStatus> RecordingServices::QueryStatus(ServiceHandle& service) {
  ViewServiceHandle& handle = ViewHandle(service);
  const auto it = states_.find(handle.name);
  if (it != states_.end()) {
    ServiceStatus status;
    status.state = it->second;
    return status;
  }
  if (!handle.inner) return NoMachineHandle();
  return machine_.QueryStatus(*handle.inner);
}

support::Status RecordingServices::Delete(ServiceHandle& service) {
  Log(service, L"", L"installed", L"(deleted)");
  return {};
}

support::Status RecordingServices::RunDispatcher(const std::wstring& name,
                                                 ServiceMainFunction main) {
  return machine_.RunDispatcher(name, main);
}

support::Result<std::unique_ptr<ServiceStatusHandle>> RecordingServices::RegisterControlHandler(
    const std::wstring& name, ServiceControlHandler handler, void* context) {
  return machine_.RegisterControlHandler(name, handler, context);
}

support::Status RecordingServices::SetStatus(ServiceStatusHandle& handle,
                                             const ServiceStatus& status) {
  return machine_.SetStatus(handle, status);
}

std::unique_ptr<WaitableEvent> RecordingServices::NewEvent() { return machine_.NewEvent(); }

support::Status RecordingServices::ChangeStartType(ServiceHandle& service,
                                                   std::uint32_t start_type) {
  const auto config = QueryConfig(service);
  const std::wstring before =
      config ? StartTypeText(static_cast<std::uint32_t>(config->start_type)) : L"(unread)";
  Log(service, L" start type", before, StartTypeText(start_type));
  start_types_[ViewHandle(service).name] = start_type;
  return {};
}

support::Result<FailureActions> RecordingServices::QueryFailureActions(ServiceHandle& service) {
  ViewServiceHandle& handle = ViewHandle(service);
  if (!handle.inner) return NoMachineHandle();
  return machine_.QueryFailureActions(*handle.inner);
}

support::Status RecordingServices::ClearFailureActions(ServiceHandle& service) {
  Log(service, L" recovery", L"(as it is)", L"none");
  return {};
}

// Processes.

support::Result<std::uint32_t> RecordingProcesses::RunHidden(const std::wstring& command_line,
                                                             std::uint32_t timeout_ms) {
  const ToolEffect effect = tools_(command_line, view_);
  if (effect.read_only) return machine_.RunHidden(command_line, timeout_ms);
  if (!effect.changes_nothing) view_.Record({command_line, L"(not read)", L"run"});
  return effect.exit_code;
}

support::Result<Processes::CapturedRun> RecordingProcesses::RunCaptured(
    const std::wstring& command_line, std::uint32_t timeout_ms, std::size_t max_bytes) {
  const ToolEffect effect = tools_(command_line, view_);
  if (effect.read_only) return machine_.RunCaptured(command_line, timeout_ms, max_bytes);
  if (!effect.changes_nothing) view_.Record({command_line, L"(not read)", L"run"});
  return CapturedRun{effect.exit_code, {}};
}

support::Result<std::vector<std::wstring>> RecordingProcesses::ImageNames() {
  return machine_.ImageNames();
}

support::Result<ProcessEnd> RecordingProcesses::RunProcess(const std::wstring&,
                                                           const std::wstring& command_line,
                                                           const std::wstring&, std::uint32_t, bool,
                                                           bool) {
  view_.Record({command_line, L"(not read)", L"run"});
  return ProcessEnd{};
}

support::Result<std::uint32_t> RecordingProcesses::Start(const std::wstring& command_line,
                                                         const std::wstring&, bool) {
  view_.Record({command_line, L"(not read)", L"run"});
  return support::Fail(support::ErrorCode::kAccessDenied, L"not started while planning", 5);
}

std::vector<Processes::Entry> RecordingProcesses::List() { return machine_.List(); }

support::Status RecordingProcesses::Terminate(std::uint32_t id, std::uint32_t) {
  view_.Record({L"Process " + std::to_wstring(id), L"running", L"ended"});
  return {};
}

support::Result<std::uint32_t> RecordingProcesses::Wait(std::uint32_t id,
                                                        std::uint32_t timeout_ms) {
  return machine_.Wait(id, timeout_ms);
}

// Files.

support::Status RecordingFiles::Log(const std::wstring& path, const std::wstring& what) {
  view_.Record({L"File " + path, machine_.Exists(path) ? L"present" : L"(absent)", what});
  return {};
}

bool RecordingFiles::Exists(const std::wstring& path) { return machine_.Exists(path); }
bool RecordingFiles::IsDirectory(const std::wstring& path) { return machine_.IsDirectory(path); }
support::Status RecordingFiles::CreateDirectory(const std::wstring& path) {
  if (machine_.Exists(path)) {
    return support::Fail(support::ErrorCode::kAlreadyExists, path, 183);
  }
  return Log(path, L"folder made");
}
support::Result<std::string> RecordingFiles::ReadAll(const std::wstring& path) {
  return machine_.ReadAll(path);
}
support::Result<std::uint64_t> RecordingFiles::LastWriteTime(const std::wstring& path) {
  return machine_.LastWriteTime(path);
}
support::Status RecordingFiles::WriteNew(const std::wstring& path, std::string_view) {
  return Log(path, L"written");
}
support::Status RecordingFiles::Append(const std::wstring& path, std::string_view) {
  if (path == log_file_) return {};
  return Log(path, L"appended to");
}
support::Status RecordingFiles::MoveReplace(const std::wstring& from, const std::wstring& to) {
  return Log(to, L"moved here from " + from);
}
support::Status RecordingFiles::Copy(const std::wstring& from, const std::wstring& to, bool) {
  return Log(to, L"copied from " + from);
}
support::Status RecordingFiles::Delete(const std::wstring& path) { return Log(path, L"(deleted)"); }
support::Status RecordingFiles::RemoveEmptyDirectory(const std::wstring& path) {
  return Log(path, L"(deleted)");
}
support::Status RecordingFiles::DeleteAtReboot(const std::wstring& path) {
  return Log(path, L"(deleted at the next boot)");
}
std::vector<std::wstring> RecordingFiles::List(const std::wstring& folder,
                                               const std::wstring& pattern) {
  return machine_.List(folder, pattern);
}
support::Status RecordingFiles::CreateProtectedDirectory(const std::wstring& path) {
  return Log(path, L"protected folder made");
}
support::Result<FolderTrust> RecordingFiles::QueryFolderTrust(const std::wstring& path) {
  return machine_.QueryFolderTrust(path);
}
support::Status RecordingFiles::ProtectDirectory(const std::wstring& path) {
  return Log(path, L"protected");
}
support::Result<std::string> RecordingFiles::ReadAtMost(const std::wstring& path,
                                                        std::uint64_t max_bytes) {
  return machine_.ReadAtMost(path, max_bytes);
}
support::Status RecordingFiles::WriteNewFlushed(const std::wstring& path, std::string_view) {
  return Log(path, L"written");
}
support::Status RecordingFiles::CopyRunningExecutable(const std::wstring& to) {
  return Log(to, L"this program copied");
}
support::Result<FileVersion> RecordingFiles::ReadFileVersion(const std::wstring& path) {
  return machine_.ReadFileVersion(path);
}
support::Result<std::unique_ptr<HeldFile>> RecordingFiles::OpenHeld(const std::wstring& path) {
  return machine_.OpenHeld(path);
}
support::Result<std::unique_ptr<FileStream>> RecordingFiles::CreateStream(
    const std::wstring& path) {
  (void)Log(path, L"written");
  return std::unique_ptr<FileStream>(std::make_unique<DiscardingStream>());
}
support::Result<std::unique_ptr<FileStream>> RecordingFiles::CreateNewStream(
    const std::wstring& path) {
  if (machine_.Exists(path)) return support::Fail(support::ErrorCode::kAlreadyExists, path, 80);
  return CreateStream(path);
}
support::Status RecordingFiles::CopyHeld(const HeldFile&, const std::wstring& to) {
  return Log(to, L"copied");
}
support::Result<FileIdentity> RecordingFiles::Identity(const std::wstring& path) {
  return machine_.Identity(path);
}
support::Result<FileIdentity> RecordingFiles::RunningImageIdentity() {
  return machine_.RunningImageIdentity();
}
support::Result<std::uint64_t> RecordingFiles::FreeSpace(const std::wstring& folder) {
  return machine_.FreeSpace(folder);
}
support::Result<std::uint64_t> RecordingFiles::FileSize(const std::wstring& path) {
  return machine_.FileSize(path);
}
support::Result<std::string> RecordingFiles::ReadBytes(const std::wstring& path,
                                                       std::uint64_t offset, std::size_t count) {
  return machine_.ReadBytes(path, offset, count);
}
support::Result<std::vector<FolderEntry>> RecordingFiles::ListEntries(const std::wstring& folder) {
  return machine_.ListEntries(folder);
}
support::Status RecordingFiles::DeleteTree(const std::wstring& folder) {
  return Log(folder, L"(deleted)");
}

// Task Scheduler.

support::Status RecordingTaskScheduler::RegisterFromXml(const std::wstring& name,
                                                        const std::wstring&, TaskRunAs) {
  const auto there = Exists(name);
  view_.Record(
      {L"Scheduled task " + name, there && *there ? L"registered" : L"(absent)", L"registered"});
  registered_[name] = true;
  return {};
}

support::Status RecordingTaskScheduler::Delete(const std::wstring& name) {
  const auto there = Exists(name);
  if (there && !*there) return support::Fail(support::ErrorCode::kNotFound, name, 2);
  view_.Record({L"Scheduled task " + name, L"registered", L"(absent)"});
  registered_[name] = false;
  return {};
}

support::Result<bool> RecordingTaskScheduler::Exists(const std::wstring& name) {
  const auto it = registered_.find(name);
  if (it != registered_.end()) return it->second;
  return machine_.Exists(name);
}

// System Restore: a begin is answered as a new point would be; the view makes none.

support::Result<RestorePointResult> RecordingSystemRestore::SetRestorePoint(
    const RestorePointRequest& request) {
  const auto newest = machine_.NewestRestorePoint();
  const std::int64_t next = newest && *newest ? (*newest)->sequence_number + 1 : 1;
  if (request.event_type == 100) {
    view_.Record({L"System Restore point", L"(none new)", request.description});
  }
  return RestorePointResult{true, 0, request.sequence_number != 0 ? request.sequence_number : next};
}

support::Result<std::optional<RestorePoint>> RecordingSystemRestore::NewestRestorePoint() {
  return machine_.NewestRestorePoint();
}

// Disk cache.

support::Result<std::unique_ptr<DriveHandle>> RecordingDiskCache::OpenDrive(std::uint32_t number) {
  auto inner = machine_.OpenDrive(number);
  if (!inner) return inner.error();
  return std::unique_ptr<DriveHandle>(
      std::make_unique<ViewDriveHandle>(std::move(inner).value(), number));
}

support::Result<DiskCacheInformation> RecordingDiskCache::ReadCacheInformation(DriveHandle& drive) {
  auto& handle = static_cast<ViewDriveHandle&>(drive);
  const auto it = written_.find(handle.number);
  if (it != written_.end()) return it->second;
  return machine_.ReadCacheInformation(*handle.inner);
}

support::Status RecordingDiskCache::WriteCacheInformation(DriveHandle& drive,
                                                          const DiskCacheInformation& information) {
  auto& handle = static_cast<ViewDriveHandle&>(drive);
  const auto current = ReadCacheInformation(drive);
  const auto text = [](bool on) { return std::wstring(on ? L"on" : L"off"); };
  view_.Record({L"Write cache of disk " + std::to_wstring(handle.number),
                current ? text(current->write_cache_enabled) : L"(unread)",
                text(information.write_cache_enabled)});
  written_[handle.number] = information;
  return {};
}

// Driver profile.

support::Result<std::uint32_t> RecordingDriverProfile::GetSetting(std::uint32_t setting_id) {
  const auto it = settings_.find(setting_id);
  if (it != settings_.end()) return it->second;
  return machine_.GetSetting(setting_id);
}

support::Status RecordingDriverProfile::SetSetting(std::uint32_t setting_id, std::uint32_t value) {
  const auto current = GetSetting(setting_id);
  wchar_t id[16];
  std::swprintf(id, 16, L"0x%08X", setting_id);
  view_.Record({std::wstring(L"Driver profile setting ") + id,
                current ? std::to_wstring(*current) : L"(absent)", std::to_wstring(value)});
  settings_[setting_id] = value;
  return {};
}

support::Status RecordingDriverProfile::Save() { return {}; }

// Shell.

bool RecordingShell::RunElevated(const std::wstring& exe_path, const std::wstring& parameters) {
  view_.Record({exe_path + L" " + parameters, L"(not started)", L"run"});
  return false;
}

// What an elevated copy would do is not planned: it is named and said to have failed.
support::Result<std::uint32_t> RecordingShell::RunElevatedAndWait(const std::wstring& exe_path,
                                                                  const std::wstring& parameters) {
  view_.Record({exe_path + L" " + parameters, L"(not started)", L"run"});
  return support::Fail(support::ErrorCode::kFailed, exe_path);
}

support::Status RecordingShell::RetargetLink(const std::wstring& link, const std::wstring& target) {
  const auto now = machine_.LinkTarget(link);
  view_.Record({L"Shortcut " + link, now ? *now : L"(unread)", target});
  return {};
}

void RecordingShell::ShowMessage(const std::wstring&, const std::wstring&, MessageIcon) {}

}  // namespace platform
