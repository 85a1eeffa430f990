/*
 * Records a previous HKLM DWORD or a service start type in the backup store before the GPU step
 * changes it, and puts it back on restore. Each graphics record is a group of names built from one
 * base name: the old value, its key, its value name, and a had flag written last, so a set flag
 * vouches for the rest. A kept record is reused rather than rewritten, so the first run's value
 * survives. A service start type is recorded once and restored only when it is automatic, manual
 * or system. Restore functions count what they put back and return false when a step failed.
 */
#include "tweaks/graphics_backup.h"

#include "platform/registry.h"
#include "platform/services.h"
#include "platform/system.h"
#include "tweaks/backup_names.h"
#include "tweaks/backup_store.h"

namespace {

// RecordStartTypeOnce treats a record holding this as no record, and restore skips it.
constexpr std::uint32_t kUnreadableStartType = 0xFFFFFFFF;
constexpr std::uint32_t kDisabledStartType = 4;
constexpr std::uint32_t kNoSuchService = 1060;

platform::RegPath MachineValue(const std::wstring& key, const std::wstring& name) {
  return {platform::Hive::kLocalMachine, key, name};
}

// Accepts 1 to 3 only: 3 gives true, while 0 and 4 give false.
bool IsRestorableStartType(std::uint32_t startType) {
  // Boot start is never a program's to set, 4 is what the step wrote, and anything past it
  // (0xFFFFFFFF: never read) is not a start type.
  return startType >= 1 && startType < kDisabledStartType;
}

}  // namespace

BackupOutcome BackupGraphicsValue(const std::wstring& name, const std::wstring& keyPath,
                                  const std::wstring& valueName) {
  const GraphicsBackupNames names = GraphicsBackupNamesFor(name);
  const auto current = platform::Sys().registry.ReadDword(MachineValue(keyPath, valueName));
  // Another type is reported before anything is recorded, so the caller leaves the value alone.
  if (!current && current.error().code == support::ErrorCode::kWrongType) {
    return BackupOutcome::kOtherType;
  }
  // Only a value that is not there may be recorded as absent.
  if (!current && current.error().code != support::ErrorCode::kNotFound) {
    return BackupOutcome::kNotRecorded;
  }
  // Any earlier state other than kKept or kUnknown writes a fresh record.
  const EarlierRecord earlier = EarlierDword(names.had);
  // A kept record must name this very value: adapter positions can shift between runs.
  if (earlier == EarlierRecord::kKept) {
    return ReadBackupString(names.key) == keyPath && ReadBackupString(names.valueName) == valueName
               ? BackupOutcome::kRecorded
               : BackupOutcome::kNotRecorded;
  }
  if (earlier == EarlierRecord::kUnknown) return BackupOutcome::kNotRecorded;
  // The had flag goes last: it vouches for the records before it.
  const bool recorded = (!current || WriteBackupDword(names.value, *current)) &&
                        WriteBackupString(names.key, keyPath) &&
                        WriteBackupString(names.valueName, valueName) &&
                        WriteBackupDword(names.had, current ? 1 : 0);
  return recorded ? BackupOutcome::kRecorded : BackupOutcome::kNotRecorded;
}

bool RestoreGraphicsValue(const std::wstring& name, int& counter) {
  const GraphicsBackupNames names = GraphicsBackupNamesFor(name);
  const auto had = ReadRecordDword(names.had);
  // A failed read returns false; no had record at all returns true with nothing to do.
  if (!had || !*had) return had.ok();
  const auto key = ReadRecordString(names.key);
  const auto valueName = ReadRecordString(names.valueName);
  if (!key || !valueName) return false;
  // An empty key or value name leaves nothing to put back.
  if (!*key || !*valueName) return true;
  const platform::RegPath target = MachineValue(**key, **valueName);
  auto& registry = platform::Sys().registry;
  // Had 0 means the value did not exist before, so it is deleted; an already absent value still
  // counts.
  if (**had == 0) {
    // A value of another type was never written by the step: it stays.
    const auto now = registry.ReadDword(target);
    if (!now && now.error().code == support::ErrorCode::kWrongType) return true;
    const support::Status deleted = registry.DeleteValue(target);
    if (!deleted && deleted.error().code != support::ErrorCode::kNotFound) return false;
    ++counter;
    return true;
  }
  const auto previous = ReadRecordDword(names.value);
  // A had flag of 1 with no value record returns true without a write or a count.
  if (!previous || !*previous) return previous.ok();
  if (!registry.WriteDword(target, **previous)) return false;
  ++counter;
  return true;
}

bool RecordStartTypeOnce(const std::wstring& serviceName, platform::ServiceHandle& service) {
  const std::wstring record = ServiceStartBackupName(serviceName);
  EarlierRecord earlier = EarlierDword(record);
  // A record that says "never read" holds nothing to keep.
  if (earlier == EarlierRecord::kKept && ReadBackupDword(record) == kUnreadableStartType) {
    earlier = EarlierRecord::kNone;
  }
  if (earlier != EarlierRecord::kNone) return earlier == EarlierRecord::kKept;
  // A start type that could not be read could never be put back: nothing is recorded.
  const auto config = platform::Sys().services.QueryConfig(service);
  // A disabled start type is stored as it is and later skipped by IsRestorableStartType.
  return config && WriteBackupDword(record, static_cast<std::uint32_t>(config->start_type));
}

ServiceChange DisableServiceWithBackup(const std::wstring& serviceName) {
  namespace access = platform::service_access;
  auto& services = platform::Sys().services;
  auto manager = services.OpenManager(platform::manager_access::kConnect);
  if (!manager) return ServiceChange::kAbsent;
  auto service = services.Open(**manager, serviceName,
                               access::kQueryConfig | access::kChangeConfig | access::kStop);
  if (!service) {
    return service.error().win32_error == kNoSuchService ? ServiceChange::kAbsent
                                                         : ServiceChange::kFailed;
  }
  // Recording comes before stop and disable, so a refused record leaves the service running and
  // its start type untouched.
  if (!RecordStartTypeOnce(serviceName, **service)) return ServiceChange::kNotRecorded;
  (void)services.Control(**service, platform::service_control::kStop);
  // The stop result is ignored; only the start-type change decides the outcome.
  return services.ChangeStartType(**service, kDisabledStartType) ? ServiceChange::kDisabled
                                                                 : ServiceChange::kFailed;
}

bool RestoreServiceStart(const std::wstring& serviceName, int& counter) {
  const auto recorded = ReadRecordDword(ServiceStartBackupName(serviceName));
  if (!recorded) return false;
  const std::optional<std::uint32_t> startType = *recorded;
  // No record, or a start type outside 1 to 3, is done with no count.
  if (!startType || !IsRestorableStartType(*startType)) return true;
  namespace access = platform::service_access;
  auto& services = platform::Sys().services;
  auto manager = services.OpenManager(platform::manager_access::kConnect);
  if (!manager) return false;
  auto service = services.Open(**manager, serviceName, access::kChangeConfig | access::kStart);
  // A service that no longer exists is treated as restored; other open failures return false.
  if (!service) return service.error().win32_error == kNoSuchService;
  if (!services.ChangeStartType(**service, *startType)) return false;
  // The counter rises once the start type is set; a failed start below does not undo it or fail
  // the restore.
  ++counter;
  (void)services.Start(**service);
  return true;
}
