#include "tweaks/hardening_records.h"

#include <cwchar>
#include <functional>
#include <optional>
#include <vector>

#include "app/output.h"
#include "platform/power.h"
#include "platform/registry.h"
#include "platform/system.h"
#include "service/service_values.h"
#include "tweaks/backup_names.h"
#include "tweaks/backup_store.h"
#include "tweaks/gpu_catalogue.h"
#include "tweaks/graphics_backup.h"
#include "tweaks/power_values.h"

namespace {

using platform::Hive;

// GPU Config's record of the same policy value.
// Names earlier versions recorded under, still read so that their uninstall completes.
constexpr wchar_t kLegacyGameDvrHad[] = L"GuardGameDvr_had";
constexpr wchar_t kLegacyGameDvrValue[] = L"GuardGameDvr";

std::wstring LegacyServiceName(const std::wstring& name, const wchar_t* suffix) {
  return L"GuardSvc_" + name + suffix;
}

platform::RegPath ProductValue(const std::wstring& name) {
  return {Hive::kLocalMachine, kProductKey, name};
}

// Records one power value, the value before its had flag, both checked. A value that
// cannot be read is not recorded at all: "had none" would let the hardening overwrite it
// with nothing to bring it back.
bool RecordPowerValue(const support::Guid& scheme, const PowerTweak& tweak, bool ac,
                      const std::wstring& value, const std::wstring& had) {
  std::uint32_t previous = 0;
  if (!ReadPowerValue(scheme, tweak.subgroup, tweak.setting, ac, previous)) return false;
  return WriteBackupDword(value, previous) && WriteBackupDword(had, 1);
}

enum class Restore { kNothing, kRestored, kFailed };

Restore Outcome(bool wrote) { return wrote ? Restore::kRestored : Restore::kFailed; }

// Restores one recorded power value. A record that cannot be read is a failure, so the
// product key and the record stay for a later uninstall.
Restore RestorePowerValue(const support::Guid& scheme, const PowerTweak& tweak, bool ac,
                          const std::wstring& value, const std::wstring& had) {
  const auto hadRecord = ReadRecordDword(had);
  const auto recorded = ReadRecordDword(value);
  if (!hadRecord || !recorded) return Restore::kFailed;
  if (hadRecord->value_or(0) == 0 || !*recorded) return Restore::kNothing;
  return Outcome(WritePowerValue(scheme, tweak.subgroup, tweak.setting, ac, **recorded));
}

// Adds one outcome to the counts of restored and failed records.
void Count(Restore outcome, int& restored, int& failed) {
  if (outcome == Restore::kRestored) ++restored;
  if (outcome == Restore::kFailed) ++failed;
}

void RestoreSchemes(int& restored, int& failed) {
  const platform::PowerSchemeList list = EveryPowerScheme();
  // A list that stopped part-way, even before its first plan, may hide schemes with
  // records: they stay for a later uninstall. Without the plan calls (as under Wine) nothing
  // was ever recorded.
  if (!list.complete && list.complete.error().code != support::ErrorCode::kUnsupported) ++failed;
  std::vector<support::Guid> written;
  for (const support::Guid& scheme : list.schemes) {
    const int before = restored;
    for (const PowerArea area : {PowerArea::kProcessor, PowerArea::kStorage}) {
      for (const PowerTweak& tweak : PowerTable(area)) {
        const PowerBackupNames names = PlanRecordNames(area, scheme, tweak);
        Count(RestorePowerValue(scheme, tweak, true, names.ac, names.hadAc), restored, failed);
        Count(RestorePowerValue(scheme, tweak, false, names.dc, names.hadDc), restored, failed);
      }
    }
    if (restored > before) written.push_back(scheme);
  }
  ActivateIfWritten(written);
}

std::optional<platform::FailureActions> ParseFailureActions(const std::vector<std::wstring>& text) {
  if (text.size() < 2) return std::nullopt;
  platform::FailureActions actions;
  actions.reset_period_s = static_cast<std::uint32_t>(std::wcstoul(text[0].c_str(), nullptr, 10));
  for (std::size_t i = 1; i < text.size(); ++i) {
    actions.restart_delays_ms.push_back(
        static_cast<std::uint32_t>(std::wcstoul(text[i].c_str(), nullptr, 10)));
  }
  return actions;
}

std::optional<std::vector<std::wstring>> ReadFailureRecord(const std::wstring& name) {
  auto& registry = platform::Sys().registry;
  for (const std::wstring& record :
       {ServiceFailureBackupName(name), LegacyServiceName(name, L"_failure")}) {
    auto text = registry.ReadMultiString(ProductValue(record));
    if (text) return *text;
  }
  return std::nullopt;
}

// Failure actions of one pinned service, and the start type an earlier version recorded
// under its own name; true when something was put back.
bool RestoreServiceOwnRecords(const std::wstring& name) {
  const auto legacyStart = ReadProductDword(LegacyServiceName(name, L"_start"));
  const auto failure = ReadFailureRecord(name);
  if (!legacyStart && !failure) return false;
  auto& services = platform::Sys().services;
  auto manager = services.OpenManager(platform::manager_access::kConnect);
  if (!manager) return false;
  // Restart actions are refused to a handle without the start right.
  auto service = services.Open(
      **manager, name, platform::service_access::kChangeConfig | platform::service_access::kStart);
  if (!service) return false;
  bool restored = false;
  // Only a recorded automatic or manual start is put back; disabled is what the steps
  // record and restore themselves.
  if (legacyStart && (*legacyStart == 2 || *legacyStart == 3))
    restored = services.ChangeStartType(**service, *legacyStart).ok();
  const auto actions = failure ? ParseFailureActions(*failure) : std::nullopt;
  if (actions) restored = services.SetFailureActions(**service, *actions).ok() || restored;
  return restored;
}

// A shared record is put back by its step's restore when the step ran (its applied flag is
// set), else here.
void RestoreShared(const wchar_t* appliedFlag, const std::function<bool(int&)>& restore,
                   int& restored, int& failed) {
  const std::optional<bool> byStep = StepApplied(appliedFlag);
  if (!byStep) {
    ++failed;
    return;
  }
  if (!*byStep && !restore(restored)) ++failed;
}

void RestoreServices(int& restored, int& failed) {
  struct Pinned {
    std::wstring name;
    const wchar_t* owner;
  };
  std::vector<Pinned> pinned{{L"SysMain", kStorageApplied}};
  for (const GraphicsTweak& row : GpuCatalogue()) {
    if (row.kind == kGraphicsService) pinned.push_back({row.serviceName, kGpuApplied});
  }
  for (const Pinned& service : pinned) {
    RestoreShared(
        service.owner, [&](int& counter) { return RestoreServiceStart(service.name, counter); },
        restored, failed);
    restored += RestoreServiceOwnRecords(service.name) ? 1 : 0;
  }
}

platform::RegPath GameDvrPolicy() {
  return {Hive::kLocalMachine, kGameDvrPolicyKey, kGameDvrPolicyValue};
}

Restore RestoreLegacyGameDvrPolicy() {
  const auto hadRecord = ReadRecordDword(kLegacyGameDvrHad);
  if (!hadRecord) return Restore::kFailed;
  const std::optional<std::uint32_t> had = *hadRecord;
  if (!had) return Restore::kNothing;
  auto& registry = platform::Sys().registry;
  if (*had == 0) {
    // A value of another type was never the hardening's: it stays.
    const auto now = registry.ReadDword(GameDvrPolicy());
    if (!now && now.error().code == support::ErrorCode::kWrongType) return Restore::kNothing;
    const support::Status deleted = registry.DeleteValue(GameDvrPolicy());
    return Outcome(deleted.ok() || deleted.error().code == support::ErrorCode::kNotFound);
  }
  const auto value = ReadRecordDword(kLegacyGameDvrValue);
  return Outcome(value && *value && registry.WriteDword(GameDvrPolicy(), **value).ok());
}

}  // namespace

bool RecordSchemeValueOnce(PowerArea area, const support::Guid& scheme, const PowerTweak& tweak) {
  bool recorded = true;
  for (const bool ac : {true, false}) {
    const auto name = PowerRecordFor(area, scheme, tweak, ac, PowerWriter::kHardening);
    const EarlierRecord earlier = name ? EarlierDword(name->had) : EarlierRecord::kUnknown;
    const bool side = earlier == EarlierRecord::kKept ||
                      (earlier == EarlierRecord::kNone &&
                       RecordPowerValue(scheme, tweak, ac, name->value, name->had));
    recorded = side && recorded;
  }
  return recorded;
}

bool RecordServiceOnce(const std::wstring& name, platform::ServiceHandle& service) {
  if (!RecordStartTypeOnce(name, service)) return false;
  if (ReadFailureRecord(name)) return true;
  const auto actions = platform::Sys().services.QueryFailureActions(service);
  if (!actions) return true;
  std::vector<std::wstring> text{std::to_wstring(actions->reset_period_s)};
  for (const std::uint32_t delay : actions->restart_delays_ms)
    text.push_back(std::to_wstring(delay));
  (void)platform::Sys().registry.WriteMultiString(ProductValue(ServiceFailureBackupName(name)),
                                                  text);
  return true;
}

bool RecordGameDvrPolicyOnce() {
  switch (BackupGraphicsValue(kGameDvrTweakId, kGameDvrPolicyKey, kGameDvrPolicyValue)) {
    case BackupOutcome::kRecorded:
      return true;
    case BackupOutcome::kOtherType:
      AppendLog(L"The AllowGameDVR policy has a type other than REG_DWORD; it is left as it is.");
      return false;
    case BackupOutcome::kNotRecorded:
      break;
  }
  return false;
}

bool RestoreHardening() {
  int restored = 0;
  int failed = 0;
  RestoreSchemes(restored, failed);
  RestoreServices(restored, failed);
  RestoreShared(
      kGpuApplied, [](int& counter) { return RestoreGraphicsValue(kGameDvrTweakId, counter); },
      restored, failed);
  Count(RestoreLegacyGameDvrPolicy(), restored, failed);
  if (restored > 0) PrintInfo(Format(L"Restored %d hardened setting(s).", restored));
  if (failed > 0) PrintError(Format(L"Could not restore %d hardened setting(s).", failed));
  return failed == 0;
}
