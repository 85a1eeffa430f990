// Prepare: System Protection on, then a restore point before anything else changes.
#include <optional>
#include <vector>

#include "app/command_runner.h"
#include "app/output.h"
#include "platform/environment.h"
#include "platform/system.h"
#include "platform/system_restore.h"
#include "tweaks/backup_names.h"
#include "tweaks/backup_store.h"
#include "tweaks/small_step_catalogue.h"
#include "tweaks/small_steps.h"
#include "tweaks/step_output.h"

namespace {

constexpr wchar_t kTag[] = L"PREPARE";
constexpr wchar_t kPointName[] = L"Veltrane pre-tune";
// The begin and end requests share one sequence number; the end request carries the number the
// begin request returned.
constexpr std::uint32_t kBeginSystemChange = 100;
constexpr std::uint32_t kEndSystemChange = 101;
constexpr std::uint32_t kModifySettings = 12;
constexpr std::uint32_t kEnableRestoreTimeoutMs = 60000;

using NewestPoint = support::Result<std::optional<platform::RestorePoint>>;

// System Restore answers a request within a day of its newest point with that point's
// number and makes none: only a number above the newest one read before the request is a
// new point.
bool IsNewPoint(std::int64_t sequence, const NewestPoint& newestBefore) {
  // `newestBefore` must hold a value, since it is dereferenced. With no earlier point, any number
  // is new; with newest #41, an answer of #41 is the old point and #42 is new.
  return !*newestBefore || sequence > (*newestBefore)->sequence_number;
}

std::wstring ExistingPointProtects(const platform::RestorePoint& point) {
  const platform::LocalTime& t = point.created;
  return Format(
      L"System Restore made no new point: the point of %04u-%02u-%02u %02u:%02u (#%lld) from "
      L"the last 24 hours protects you",
      t.year, t.month, t.day, t.hour, t.minute, static_cast<long long>(point.sequence_number));
}

}  // namespace

void AllowRestorePointCallbacks() {
  const support::Status allowed = platform::Sys().system_restore.AllowCallbacks();
  if (allowed) return;
  // Failure is only logged and never stops the program; the too-late code gets its own message.
  const std::uint32_t hr = allowed.error().win32_error;
  AppendLog(hr == platform::kComSecurityTooLate
                ? std::wstring(L"COM security was set before Veltrane could set it "
                               L"(RPC_E_TOO_LATE): System Restore may refuse restore points.")
                : Format(L"CoInitializeSecurity failed (0x%08X): System Restore may refuse "
                         L"restore points.",
                         hr));
}

bool CreateRestorePoint(std::wstring& message) {
  auto& restore = platform::Sys().system_restore;
  // Read before the request, so an answer that repeats the newest number can be recognised as no
  // new point.
  const NewestPoint newestBefore = restore.NewestRestorePoint();
  const auto begun = restore.SetRestorePoint({kBeginSystemChange, kModifySettings, 0, kPointName});
  if (!begun) {
    // kUnsupported means the entry point is missing; any other error is read as the library not
    // being there.
    message = begun.error().code == support::ErrorCode::kUnsupported
                  ? L"SRSetRestorePointW missing"
                  : L"srclient.dll not available (System Restore is not installed)";
    return false;
  }
  if (!begun->accepted) {
    // A refusal with status 0 carries no reason, so the message falls back to a guess.
    message = begun->status == 0
                  ? std::wstring(
                        L"System Restore made no point and gave no reason; this Windows "
                        L"may lack System Restore")
                  : Format(
                        L"System Restore refused the checkpoint (status %u). Enable it in "
                        L"System Protection.",
                        begun->status);
    return false;
  }
  const long long sequence = begun->sequence_number;
  // When the point list could not be read this check is skipped, the point is treated as new, and
  // the message below is hedged.
  if (newestBefore && !IsNewPoint(sequence, newestBefore)) {
    message = ExistingPointProtects(**newestBefore);
    return true;  // an end would close a point this request did not begin
  }
  (void)restore.SetRestorePoint({kEndSystemChange, kModifySettings, sequence, kPointName});
  message = newestBefore ? Format(L"restore point #%lld created", sequence)
                         : Format(
                               L"restore point #%lld in place (the list of restore points "
                               L"could not be read, so it may be the point System Restore "
                               L"made in the last 24 hours)",
                               sequence);
  return true;
}

bool ApplyPrepare() {
  bool restorePointMade = false;
  // This overload discards whether the point was made.
  return ApplyPrepare(restorePointMade);
}

namespace {

// "D:" for Windows on D:. GetSystemDirectoryW, never %SystemDrive%, which is the user's
// to set; "C:" when the folder does not start with a drive letter.
std::wstring SystemDrive() {
  // Example: "D:\Windows\system32" gives "D:", while a path without a letter and colon at the
  // start gives "C:".
  const std::wstring folder = platform::Sys().environment.SystemDirectory();
  const bool lettered =
      folder.size() >= 2 && folder[1] == L':' &&
      ((folder[0] >= L'A' && folder[0] <= L'Z') || (folder[0] >= L'a' && folder[0] <= L'z'));
  return lettered ? folder.substr(0, 2) : std::wstring(L"C:");
}

}  // namespace

bool ApplyPrepare(bool& restorePointMade) {
  std::vector<TweakRow> rows = PrepareRows();
  OpenStep(L"Prepare",
           L"Creates a System Restore point named 'Veltrane pre-tune' so you can roll back if a "
           L"later change is unstable.",
           kTag, L"creating a System Restore point", rows, 1000);
  StartRow(rows, 0);
  DwellPause(1400);
  // Restore points need protection on the drive Windows is on, whichever letter it has.
  const bool enabled = RunPowerShell(L"Enable-ComputerRestore -Drive '" + SystemDrive() +
                                         L"\\' -ErrorAction SilentlyContinue",
                                     kEnableRestoreTimeoutMs) == 0;
  const std::wstring protection = enabled
                                      ? L"System Protection enabled (or already on)"
                                      : L"Enable-ComputerRestore returned a warning; continuing";
  SetRowState(rows, 0, kRowDone, &protection);
  PrintInfo(Format(L"  System Protection: %ls", protection.c_str()));

  StartRow(rows, 1);
  ShowStepStatus(kTag, L"writing the restore point (this can take a minute)");
  DwellPause(800);
  std::wstring message;
  // A refused point fails row 1 only; the step still returns true.
  restorePointMade = CreateRestorePoint(message);
  SetRowState(rows, 1, restorePointMade ? kRowDone : kRowFailed, &message);
  PrintInfo(Format(L"  restore point: %ls", message.c_str()));
  DwellPause(800);
  (void)WriteBackupDword(kPrepareApplied, 1);
  if (restorePointMade) (void)WriteBackupDword(kRestorePointOk, 1);
  return true;
}
