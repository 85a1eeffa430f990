/*
 * Applies the GPU step. It probes the adapters and picks the catalogue rows for vendors that are
 * present, then publishes them as pending rows. It applies each row in order, recording the
 * previous value before each change. A row goes by its kind to a driver-profile setting, a service
 * disable, or a registry write to one key or to every adapter key of the vendor. A GpuRun carries
 * one driver-profile session and the written/failed counts across rows. The session is saved only
 * when something was written, and it is closed on both the finishing and the cancelled path.
 */
#include "tweaks/gpu_config.h"

#include <vector>

#include "app/output.h"
#include "platform/registry.h"
#include "platform/system.h"
#include "tweaks/backup_names.h"
#include "tweaks/backup_store.h"
#include "tweaks/driver_profile_session.h"
#include "tweaks/gpu_catalogue.h"
#include "tweaks/gpu_probe.h"
#include "tweaks/graphics_backup.h"
#include "tweaks/step_output.h"

namespace {

constexpr wchar_t kTag[] = L"GPU";
// Only record positions 0 to 31 are searched for an earlier adapter record.
constexpr std::uint32_t kAdapterCopies = 32;

// Shared by every row of one run: the session is opened once before the loop, and the counts
// decide whether it is saved and what is reported.
struct GpuRun {
  DriverProfileSession session;
  int written = 0;
  int failed = 0;
};

// Writes to the key it is given rather than tweak.keyPath, so per-adapter rows can aim it at each
// adapter key.
bool WriteMachine(const GraphicsTweak& tweak, const std::wstring& key) {
  return platform::Sys()
      .registry.WriteDword({platform::Hive::kLocalMachine, key, tweak.valueName}, tweak.value)
      .ok();
}

// The HKCU copy gets no backup of its own.
bool WriteUser(const GraphicsTweak& tweak) {
  return platform::Sys()
      .registry
      .WriteDword({platform::Hive::kCurrentUser, tweak.keyPath, tweak.valueName}, tweak.value)
      .ok();
}

// Backs up one HKLM copy and writes it; a value of another type or a refused record leaves
// the copy as it is, and says so.
bool BackUpAndWrite(const GraphicsTweak& tweak, const std::wstring& name, const std::wstring& key) {
  // The HKLM write happens only after a fresh or matching kept record; then the write alone
  // decides the result.
  switch (BackupGraphicsValue(name, key, tweak.valueName)) {
    case BackupOutcome::kRecorded:
      return WriteMachine(tweak, key);
    case BackupOutcome::kOtherType:
      PrintError(Format(L"    %ls\\%ls holds a value of another type; left unchanged.", key.c_str(),
                        tweak.valueName));
      return false;
    case BackupOutcome::kNotRecorded:
      break;
  }
  PrintError(
      Format(L"    The previous %ls could not be recorded; left unchanged.", tweak.valueName));
  return false;
}

// The record an earlier run made for this adapter key, under whatever position the key
// had then: adapters come and go between runs, and a position's name may now belong to
// another key.
std::wstring AdapterRecordName(const GraphicsTweak& tweak, const std::wstring& key,
                               std::uint32_t position) {
  // A key that moved, for example from position 1 last run to 0 now, finds its first record and so
  // keeps the value from before any run; only when no stored key matches is the current position's
  // name used.
  for (std::uint32_t j = 0; j < kAdapterCopies; ++j) {
    const std::wstring name = AdapterCopyName(tweak.id, j);
    if (ReadBackupString(GraphicsBackupNamesFor(name).key) == key) return name;
  }
  return AdapterCopyName(tweak.id, position);
}

bool ApplyPerAdapter(const GraphicsTweak& tweak) {
  const std::vector<std::wstring> keys = ListAdapterKeys(tweak.vendor);
  int count = 0;
  // Each key is tried on its own; the row succeeds when at least one key took the value, and an
  // empty key list gives false with nothing printed.
  for (std::uint32_t j = 0; j < keys.size(); ++j) {
    if (BackUpAndWrite(tweak, AdapterRecordName(tweak, keys[j], j), keys[j])) ++count;
  }
  if (count > 0) PrintInfo(Format(L"    wrote on %d adapter key(s).", count));
  return count > 0;
}

bool ApplyRegistry(const GraphicsTweak& tweak) {
  if (tweak.perAdapter) return ApplyPerAdapter(tweak);
  const std::wstring key = tweak.keyPath;
  // Per-user switches: the HKCU write decides the row; only the HKLM copy is recorded.
  if (key.find(L"GameBar") != std::wstring::npos) {
    (void)BackupGraphicsValue(tweak.id, key, tweak.valueName);
    // The row's result is the HKCU write alone; a failed HKLM backup or write below does not fail
    // the row.
    const bool user = WriteUser(tweak);
    (void)BackUpAndWrite(tweak, MachineCopyName(tweak.id), key);
    return user;
  }
  if (key.find(L"CurrentVersion\\GameDVR") != std::wstring::npos) {
    const bool user = WriteUser(tweak);
    (void)BackUpAndWrite(tweak, tweak.id, key);
    return user;
  }
  // Any other key is a single HKLM value whose backup and write decide the row.
  return BackUpAndWrite(tweak, tweak.id, key);
}

bool ApplyProfileSetting(GpuRun& run, const GraphicsTweak& tweak) {
  const std::uint32_t id = tweak.profileSettingId;
  std::uint32_t previous = 0;
  bool absent = false;
  // An existing record is kept as the pre-run value; the setting is read from the session only
  // when there is no record, so a second run never replaces the first backup.
  const EarlierRecord earlier = EarlierDword(ProfileHadName(id));
  const bool read =
      earlier == EarlierRecord::kNone && run.session.GetSetting(id, previous, &absent);
  // A setting the profile does not hold has nothing to record; one that could not be read
  // is left alone.
  const bool recorded = earlier == EarlierRecord::kKept ||
                        (earlier == EarlierRecord::kNone && !run.session.IsOpen()) ||
                        (read ? WriteBackupDword(ProfileBackupName(id), previous) &&
                                    WriteBackupDword(ProfileHadName(id), 1)
                              : absent);
  // Traced: kept → go on; no record and no open session → go on; read → value then had flag must
  // both be written; read failed → go on only when absent; kUnknown → the read was skipped, absent
  // stays false, and the row fails here.
  if (!recorded) {
    PrintError(Format(L"    The previous value could not be recorded; left unchanged."));
    return false;
  }
  // Reaches the driver profile through the single Save after the loop, or through the Save in
  // EndCancelled.
  if (!run.session.SetSetting(id, tweak.value)) {
    PrintError(
        Format(L"    NVAPI SetSetting failed (driver too old, or this ID is not in the "
               L"profile)."));
    return false;
  }
  return true;
}

bool ApplyService(const GraphicsTweak& tweak) {
  // A missing service counts as done, since there is nothing to disable.
  switch (DisableServiceWithBackup(tweak.serviceName)) {
    case ServiceChange::kDisabled:
      return true;
    case ServiceChange::kAbsent:
      PrintInfo(
          Format(L"    service not present (already gone, or this driver did not install "
                 L"it)."));
      return true;
    case ServiceChange::kNotRecorded:
      PrintError(Format(L"    The start type of %ls could not be recorded; left unchanged.",
                        tweak.serviceName));
      return false;
    case ServiceChange::kFailed:
      break;
  }
  PrintError(Format(L"    %ls could not be disabled.", tweak.serviceName));
  return false;
}

bool ApplyRow(GpuRun& run, const GraphicsTweak& tweak) {
  switch (tweak.kind) {
    case kGraphicsProfile:
      return ApplyProfileSetting(run, tweak);
    case kGraphicsService:
      return ApplyService(tweak);
    default:
      return ApplyRegistry(tweak);
  }
}

// Keeps catalogue order and points into the catalogue.
std::vector<const GraphicsTweak*> SelectRows(const gui::GpuProbeView& probe) {
  std::vector<const GraphicsTweak*> selected;
  for (const GraphicsTweak& tweak : GpuCatalogue()) {
    if (tweak.vendor == kAnyVendor || (tweak.vendor == kVendorNvidia && probe.hasNvidia) ||
        (tweak.vendor == kVendorAmd && probe.hasAmd)) {
      selected.push_back(&tweak);
    }
  }
  return selected;
}

// A cancel keeps what the driver profile already took.
bool EndCancelled(GpuRun& run) {
  // Returns false, so the step reports failure even though earlier rows stay written and the
  // applied flag stays set.
  if (run.written > 0) (void)run.session.Save();
  run.session.Close();
  return false;
}

void ShowRow(const GraphicsTweak& tweak) {
  ShowStepStatus(kTag, Format(L"%ls  %ls", tweak.id, tweak.targetText));
  PrintInfo(L"");
  PrintInfo(Format(L"  %ls (%ls)", tweak.title, tweak.id));
  PrintInfo(Format(L"    %ls", tweak.explanation));
  PrintInfo(Format(L"    %ls", tweak.targetText));
}

void ReportApplied(const GpuRun& run) {
  // The failure suffix appears only when nonzero: 5 written and 2 failed gives "Wrote 5 graphics
  // setting(s), 2 did not confirm."; the temporary from Format lives until the end of the full
  // expression, so its c_str stays valid for the call.
  ShowStepItem(L"GPU tweaks applied",
               Format(L"Wrote %d graphics setting(s)%ls. Restart so HAGS and ReBAR take effect.",
                      run.written,
                      run.failed > 0 ? Format(L", %d did not confirm", run.failed).c_str() : L""));
  PrintInfo(
      Format(L"Applied %d GPU tweak(s)%ls. Reboot for HAGS / ReBAR. Uninstall restores the "
             L"previous values.",
             run.written, run.failed > 0 ? Format(L", %d failed", run.failed).c_str() : L""));
  DwellPause(1600);
}

}  // namespace

// True only when at least one row was written.
bool ApplyGpuConfig() {
  const gui::GpuProbeView probe = ProbeGpu();
  PrintGpuProbe(probe);
  ShowStepItem(L"GPU driver optimization",
               L"HAGS, overlays off, NVIDIA global 3D (max performance, high-performance "
               L"filtering, VSync off, ultra low latency, ReBAR, P2 off) and AMD Anti-Lag / ULPS.");
  ShowStepStatus(kTag, L"writing Windows / driver graphics settings");
  PrintInfo(Format(L"Applying GPU driver optimization tweaks."));
  const std::vector<const GraphicsTweak*> selected = SelectRows(probe);
  // Returns before the applied flag is set, so nothing has changed.
  if (selected.empty()) {
    PrintError(Format(L"No GPU tweaks apply to the adapters on this machine."));
    return false;
  }
  std::vector<TweakRow> rows;
  for (const GraphicsTweak* tweak : selected) {
    rows.push_back(PendingRow(tweak->id, tweak->title, tweak->explanation, tweak->targetText));
  }
  PublishRows(rows);
  DwellPause(1600);
  GpuRun run;
  // The applied flag comes before the first change, so whatever follows is restorable.
  if (!MarkStepApplied(kGpuApplied, L"GPU")) return false;
  // A failed open does not stop the run; profile rows still go through ApplyProfileSetting with
  // the session closed.
  if (probe.hasNvidia && !run.session.Open()) {
    PrintInfo(
        Format(L"  nvapi64.dll could not open a DRS session; NVIDIA control-panel (DRS) "
               L"values will be retried via registry only."));
  }
  for (std::size_t i = 0; i < selected.size(); ++i) {
    const GraphicsTweak& tweak = *selected[i];
    // Cancel is checked before and after the dwell, so a cancel during the pause stops before this
    // row writes.
    if (StepCancelled()) return EndCancelled(run);
    StartRow(rows, i);
    ShowRow(tweak);
    DwellPause(tweak.dwellMs);
    if (StepCancelled()) return EndCancelled(run);
    const bool ok = ApplyRow(run, tweak);
    SetRowState(rows, i, ok ? kRowDone : kRowFailed);
    if (ok) PrintInfo(Format(L"    written."));
    ++(ok ? run.written : run.failed);
    DwellPause(500);
  }
  // written counts registry and service rows too, so the session may be saved even when no profile
  // row succeeded.
  if (run.written > 0) (void)run.session.Save();
  run.session.Close();
  if (run.written > 0) {
    ReportApplied(run);
    return true;
  }
  PrintError(Format(L"No GPU setting could be written."));
  return false;
}
