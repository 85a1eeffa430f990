#include "health/drift_repair.h"

#include <algorithm>
#include <vector>

#include "health/health_checks.h"
#include "service/service_values.h"
#include "tweaks/backup_names.h"

namespace {

bool NeedsRepair(HealthStatus status) {
  return status == HealthStatus::NeedsAttention || status == HealthStatus::Error ||
         status == HealthStatus::RestartRequired;
}

void AddOnce(std::vector<std::wstring>& list, const std::wstring& key) {
  if (std::find(list.begin(), list.end(), key) == list.end()) list.push_back(key);
}

// The scheduler step that repairs a repair key; empty for a key nothing repairs.
std::wstring StepOfRepairKey(const std::wstring& repairKey) {
  if (repairKey == L"ppm") return L"cpu";
  if (repairKey == L"timer") return L"hold";
  if (repairKey == L"gpu" || repairKey == L"memory" || repairKey == L"storage" ||
      repairKey == L"afterburner") {
    return repairKey;
  }
  return {};
}

// The value under the product key that shows the repair key's step was applied on this
// machine: its applied flag, or for the timer the resolution the install saved.
const wchar_t* AppliedRecordOf(const std::wstring& repairKey) {
  if (repairKey == L"ppm") return kPpmApplied;
  if (repairKey == L"storage") return kStorageApplied;
  if (repairKey == L"memory") return kMemoryApplied;
  if (repairKey == L"gpu") return kGpuApplied;
  if (repairKey == L"timer") return kDesiredResolution;
  return nullptr;
}

// Maintenance repairs only what the user left watched, of a step the user wants, that a
// record shows was applied: a setting Veltrane never changed is not Veltrane's to repair.
bool MaintainedByUs(const HealthCheck& check) {
  const wchar_t* record = AppliedRecordOf(check.repairStep);
  return record != nullptr && !IsCheckDisabled(check.id) &&
         IsStepWanted(StepOfRepairKey(check.repairStep)) &&
         ReadProductDword(record).value_or(0) != 0;
}

// Starts the repair of `repairKey`; with `harden`, the step's run ends with the stronger fix
// under the same locks.
void Repair(RepairHost& app, const std::wstring& repairKey, bool manual, bool harden) {
  if (repairKey.empty()) return;
  if (manual &&
      !app.ConfirmWarning(L"Veltrane",
                          L"This changes the selected Windows setting using the existing Veltrane "
                          L"step. It does not install a driver unless you chose the graphics or "
                          L"Afterburner repair.")) {
    return;
  }
  const std::wstring step = StepOfRepairKey(repairKey);
  if (step.empty()) return;
  std::uint32_t resolution = 0;
  if (step == L"hold") {
    resolution = app.DesiredResolution();
    if (resolution == 0) {
      if (manual)
        app.ShowInformation(L"Measure a timer resolution before repairing the timer service.");
      return;
    }
    // A measurement in progress owns the timer; the install waits for the next scan.
    if (app.IsStepBusy(L"measure")) return;
  }
  // A busy or queued step is never repaired or hardened under it.
  if (app.IsStepBusy(step)) {
    if (manual) app.ShowInformation(L"That step is already running.");
    return;
  }
  RepairState& state = app.Repairs();
  if (manual) {
    state.pendingManual = step;
  } else {
    state.automatic.insert(step);
    AppendHealthLog(L"automatic repair " + repairKey);
  }
  app.StartStep(step, resolution, harden ? repairKey : std::wstring());
}

}  // namespace

void TrackDrift(RepairHost& app) {
  const MonitorSettings settings = app.Settings();
  if (!settings.maintainTiming || settings.paused) return;
  std::vector<std::wstring> repairs;
  std::vector<std::wstring> strongerFixes;
  {
    std::lock_guard lock(app.ResultsLock());
    for (const HealthCheck& check : app.LatestResults()) {
      if (check.status == HealthStatus::Passing) {
        SetDriftCount(check.id, 0);
        continue;
      }
      // Afterburner is never re-installed behind the user's back.
      if (!NeedsRepair(check.status) || check.repairStep.empty() ||
          check.repairStep == L"afterburner" || !MaintainedByUs(check)) {
        continue;
      }
      const std::uint32_t count = ReadDriftCount(check.id) + 1;
      SetDriftCount(check.id, count);
      AddOnce(repairs, check.repairStep);
      if (count > 1) AddOnce(strongerFixes, check.repairStep);
    }
  }
  for (const std::wstring& key : repairs) {
    const bool harden =
        std::find(strongerFixes.begin(), strongerFixes.end(), key) != strongerFixes.end();
    Repair(app, key, false, harden);
  }
}

void RepairStep(RepairHost& app, const std::wstring& repairKey, bool manual) {
  Repair(app, repairKey, manual, false);
}

void OnRepairStepEnded(RepairHost& app, const std::wstring& stepKey, bool succeeded) {
  RepairState& state = app.Repairs();
  bool scan = false;
  if (!state.pendingManual.empty() && state.pendingManual == stepKey) {
    AppendHealthLog(succeeded ? L"repair finished" : L"repair failed");
    state.pendingManual.clear();
    scan = true;
  }
  if (state.automatic.erase(stepKey) != 0) {
    AppendHealthLog(succeeded ? L"automatic repair finished" : L"automatic repair failed");
    scan = scan || state.automatic.empty();
  }
  if (scan) app.StartBackgroundScan();
}
