#include "app/step_restore.h"

#include <algorithm>

#include "app/exit_codes.h"
#include "app/output.h"
#include "app/step_names.h"
#include "app/step_plan.h"
#include "health/guard_task.h"
#include "health/monitor_settings.h"
#include "platform/registry.h"
#include "platform/system.h"
#include "platform/task_scheduler.h"
#include "service/global_flag.h"
#include "service/service_control.h"
#include "service/service_values.h"
#include "support/text_match.h"
#include "tweaks/backup_names.h"
#include "tweaks/cpu_tune.h"
#include "tweaks/gpu_catalogue.h"
#include "tweaks/gpu_config.h"
#include "tweaks/hardening_records.h"
#include "tweaks/logon_tasks.h"
#include "tweaks/ppm_catalogue.h"
#include "tweaks/small_step_catalogue.h"
#include "tweaks/small_steps.h"

namespace {

constexpr std::uint32_t kAdapterCopies = 32;
constexpr std::uint32_t kServiceStopWaitMs = 10000;

void AddPowerNames(std::vector<std::wstring>& names, const wchar_t* prefix,
                   std::span<const PowerTweak> catalogue) {
  for (const PowerTweak& tweak : catalogue) {
    const PowerBackupNames power = PowerBackupNamesFor(prefix, tweak.id);
    names.insert(names.end(), {power.ac, power.hadAc, power.dc, power.hadDc});
  }
}

void AddGraphicsNames(std::vector<std::wstring>& names, const std::wstring& name) {
  const GraphicsBackupNames graphics = GraphicsBackupNamesFor(name);
  names.insert(names.end(), {graphics.had, graphics.value, graphics.key, graphics.valueName});
}

void AddGpuNames(std::vector<std::wstring>& names) {
  names.push_back(kGpuApplied);
  for (const GraphicsTweak& tweak : GpuCatalogue()) {
    if (tweak.kind == kGraphicsProfile) {
      names.push_back(ProfileBackupName(tweak.profileSettingId));
      names.push_back(ProfileHadName(tweak.profileSettingId));
    } else if (tweak.kind == kGraphicsService) {
      names.push_back(ServiceStartBackupName(tweak.serviceName));
    } else {
      AddGraphicsNames(names, tweak.id);
      AddGraphicsNames(names, MachineCopyName(tweak.id));
      for (std::uint32_t j = 0; j < kAdapterCopies; ++j) {
        AddGraphicsNames(names, AdapterCopyName(tweak.id, j));
      }
    }
  }
}

platform::RegPath ProductValue(const std::wstring& name) {
  return {platform::Hive::kLocalMachine, kProductKey, name};
}

bool AnyRecord(const std::vector<std::wstring>& names) {
  auto& registry = platform::Sys().registry;
  for (const std::wstring& name : names) {
    const platform::RegPath path = ProductValue(name);
    const auto dword = registry.ReadDword(path);
    // Present in whatever type, or unreadable: either way not "no record".
    if (dword || dword.error().code != support::ErrorCode::kNotFound) return true;
  }
  return false;
}

// The "had" markers go first, and the values only when every marker went: a value left
// without its marker reads as no record, so the step's next run records afresh, while a
// marker left without its value would keep a record that can put nothing back.
bool DeleteRecords(const std::vector<std::wstring>& names) {
  auto& registry = platform::Sys().registry;
  bool deleted = true;
  for (const bool markers : {true, false}) {
    for (const std::wstring& name : names) {
      if (support::ContainsIgnoreCase(name, L"had") != markers) continue;
      const support::Status status = registry.DeleteValue(ProductValue(name));
      if (!status && status.error().code != support::ErrorCode::kNotFound) deleted = false;
    }
    if (!deleted) return false;
  }
  return true;
}

bool AnyLogonTask() {
  auto& tasks = platform::Sys().task_scheduler;
  for (const wchar_t* name : {kAfterburnerLogonTask, kRivaTunerLogonTask}) {
    const auto there = tasks.Exists(name);
    if (!there || *there) return true;
  }
  return false;
}

bool RemoveLogonTasks() {
  DeleteAfterburnerLogonTasks();
  if (AnyLogonTask()) {
    PrintError(Format(L"The Afterburner logon tasks could not be removed."));
    return false;
  }
  PrintInfo(Format(L"Removed the Afterburner and RivaTuner logon tasks."));
  return true;
}

// As uninstall does for it: the service goes, and the flag its install set comes back.
bool RemoveTimerService() {
  bool removed = true;
  if (ServiceExists(kServiceName)) {
    PrintInfo(Format(L"Stopping service..."));
    const support::Status deleted = StopAndDeleteService(kServiceName, kServiceStopWaitMs);
    if (!deleted && deleted.error().code != support::ErrorCode::kNotFound) {
      PrintError(Format(L"DeleteService failed (error %u).", deleted.error().win32_error));
      removed = false;
    } else {
      PrintInfo(Format(L"Removed the '%ls' service.", kServiceName));
    }
  }
  return RestoreGlobalTimerRequests() && removed;
}

bool PreparePutsNothingBack() {
  PrintInfo(Format(L"The System Restore point stays: it is Windows' own way back, not a setting."));
  return true;
}

// Whether the step's applied flag is set; an unreadable flag counts as set, as its records
// are then the step's to keep or remove.
bool StepRan(const std::wstring& step) {
  const wchar_t* flag = step == L"storage" ? kStorageApplied
                        : step == L"gpu"   ? kGpuApplied
                                           : nullptr;
  if (flag == nullptr) return true;
  const auto value = platform::Sys().registry.ReadDword(ProductValue(flag));
  return value ? *value != 0 : value.error().code != support::ErrorCode::kNotFound;
}

// The records a step shares with the hardening: the start types it pins and the Game DVR
// policy.
std::vector<std::wstring> SharedWithHardening(const std::wstring& step) {
  std::vector<std::wstring> names;
  if (step == L"storage") names.push_back(ServiceStartBackupName(L"SysMain"));
  if (step != L"gpu") return names;
  for (const GraphicsTweak& tweak : GpuCatalogue()) {
    if (tweak.kind == kGraphicsService) names.push_back(ServiceStartBackupName(tweak.serviceName));
  }
  AddGraphicsNames(names, kGameDvrTweakId);
  return names;
}

// What `step` puts back, and whether all of it went back.
bool PutBack(const std::wstring& step) {
  if (step == L"ppm") return RestoreCpuTune();
  if (step == L"gpu") return RestoreGpuConfig();
  if (step == L"memory") return RestoreMemory();
  if (step == L"storage") return RestoreStorage();
  if (step == L"afterburner") return RemoveLogonTasks();
  if (step == L"timer") return RemoveTimerService();
  return PreparePutsNothingBack();
}

bool HasSomethingToRestore(const std::wstring& step) {
  if (step == L"afterburner") return AnyLogonTask();
  if (step == L"timer" && ServiceExists(kServiceName)) return true;
  return AnyRecord(StepRecordNames(step));
}

// The user took the step back: Health lists its settings as left off rather than as drift,
// and maintenance does not put them back.
void LeaveStepOff(const std::wstring& step) {
  const NamedStep* named = FindStep(step);
  if (named == nullptr) return;
  std::array<bool, kStepKeys.size()> wants = LoadStepChoices();
  for (std::size_t i = 0; i < kStepKeys.size(); ++i) {
    if (std::wstring(kStepKeys[i]) == named->selectionKey) wants[i] = false;
  }
  SaveStepChoices(wants);
}

// The rows a run of the step's restore would write now, found against the recording view.
// A value in brackets other than "(absent)" is one the view could not read (a tool the
// restore runs, a service setting), so it is left out.
std::vector<PlanRow> RowsToPutBack(const std::wstring& step, const std::wstring& title) {
  std::vector<PlanRow> rows;
  for (const PlanRow& row : PlanStepWork(step, title, [&] { return PutBack(step); }).rows) {
    const bool unread = row.current.rfind(L"(", 0) == 0 && row.current != L"(absent)";
    if (row.setting != title && !unread && row.status != PlanStatus::kAlreadySet) {
      rows.push_back(row);
    }
  }
  return rows;
}

// Puts the step's values back and says row by row which came back: what the restore had
// to write before, compared with what it would still have to write after. False when a
// value did not come back or the restore failed.
bool PutBackRowByRow(const std::wstring& step) {
  const NamedStep* named = FindStep(step);
  const std::wstring title = named != nullptr ? named->title : step;
  const std::vector<PlanRow> before = RowsToPutBack(step, title);
  const bool putBack = PutBack(step);
  const std::vector<PlanRow> after = RowsToPutBack(step, title);
  for (const PlanRow& row : before) {
    const auto left = std::find_if(after.begin(), after.end(), [&](const PlanRow& other) {
      return other.setting == row.setting;
    });
    if (left == after.end()) {
      PrintInfo(Format(L"  back: %ls = %ls", row.setting.c_str(), row.target.c_str()));
    } else {
      PrintError(Format(L"  not back: %ls is %ls; its recorded value %ls stays recorded",
                        row.setting.c_str(), left->current.c_str(), left->target.c_str()));
    }
  }
  return putBack && after.empty();
}

}  // namespace

std::vector<std::wstring> StepRecordNames(const std::wstring& step) {
  // A step the startup guard keeps hardened loses that too: the guard would put it back.
  std::vector<std::wstring> names;
  if (step == L"ppm") {
    names = {kPpmApplied, kPpmPreviousScheme, kPpmScheme, kThreadDpcHad, kThreadDpcPrev, kGuardPpm};
    AddPowerNames(names, kPpmPrefix, PpmCatalogue());
  } else if (step == L"storage") {
    names = {kStorageApplied, kStorageScheme, ServiceStartBackupName(L"SysMain"), kGuardStorage};
    AddPowerNames(names, kStoragePowerPrefix, StoragePowerCatalogue());
  } else if (step == L"gpu") {
    AddGpuNames(names);
    names.push_back(kGuardGpu);
  } else if (step == L"memory") {
    names = {kMemoryApplied, kMemCompDisabled, kMemCompWasOn, kGuardMemory};
  } else if (step == L"prepare") {
    names = {kPrepareApplied, kRestorePointOk};
  } else if (step == L"timer") {
    names = {kDesiredResolution,    kAppliedResolution,    kResolutionPinned, L"GlobalFlagSaved",
             L"GlobalFlagHadValue", L"GlobalFlagPrevious", kGuardTimer};
  }
  return names;
}

RestoreOutcome RestoreStep(const std::wstring& step) {
  if (!HasSomethingToRestore(step)) return RestoreOutcome::kNothingToRestore;
  // The step's restore puts back only what the step ran for; a value the hardening changed
  // first keeps its one record for the hardening's own restore.
  std::vector<std::wstring> names = StepRecordNames(step);
  if (!StepRan(step)) {
    for (const std::wstring& shared : SharedWithHardening(step)) std::erase(names, shared);
  }
  if (!PutBackRowByRow(step)) return RestoreOutcome::kFailed;
  if (!DeleteRecords(names)) {
    PrintError(
        Format(L"The values were put back, but some records of the step could not be "
               L"removed."));
    return RestoreOutcome::kFailed;
  }
  LeaveStepOff(step);
  return RestoreOutcome::kRestored;
}

int RunRestoreCommand(const std::wstring& stepName) {
  const NamedStep* step = FindStep(stepName);
  const std::wstring title = step != nullptr ? step->title : stepName;
  switch (RestoreStep(stepName)) {
    case RestoreOutcome::kNothingToRestore:
      PrintInfo(Format(L"Nothing to restore: %ls has no recorded values.", title.c_str()));
      return kExitNothingToDo;
    case RestoreOutcome::kFailed:
      PrintError(
          Format(L"Some %ls settings could not be put back; their previous values stay "
                 L"recorded under HKLM\\%ls so that a later --restore or --uninstall "
                 L"can restore them.",
                 title.c_str(), kProductKey));
      return kExitFailed;
    case RestoreOutcome::kRestored:
      break;
  }
  PrintInfo(Format(L"Restored %ls: its previous values are back.", title.c_str()));
  return kExitSuccess;
}
