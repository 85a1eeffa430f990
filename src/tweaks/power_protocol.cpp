/*
 * Runs a power catalogue through the shared show, record, write and confirm sequence, and restores
 * it from those records. ClaimPowerScheme must succeed first, so the restore knows which plan the
 * values belong to. WritePowerSettings reads both sides of each setting. It records them under the
 * names PowerRecordFor picks, with each value stored before the flag that vouches for it. It then
 * writes AC and DC through the API, with powercfg as the fallback, and reads AC back.
 * RestorePowerRecords walks the same catalogue and prefix. It writes back only sides whose flag is
 * set.
 */
#include "tweaks/power_protocol.h"

#include <optional>

#include "app/output.h"
#include "platform/power.h"
#include "platform/system.h"
#include "support/guid_parse.h"
#include "tweaks/backup_names.h"
#include "tweaks/backup_store.h"
#include "tweaks/power_records.h"
#include "tweaks/power_values.h"
#include "tweaks/step_output.h"

namespace {

// Pauses after each setting: the storage variant always waits 400 ms, the other waits 500 ms after
// a write and 600 ms after a failure.
constexpr std::uint32_t kWrittenPauseMs = 500;
constexpr std::uint32_t kFailedPauseMs = 600;
constexpr std::uint32_t kStoragePauseMs = 400;

// A side left empty had no value (the read reported kNotFound) or could not be read, which
// `unreadable` then tells apart.
struct PowerReading {
  std::optional<std::uint32_t> ac;
  std::optional<std::uint32_t> dc;
  // A value that is there but could not be read has no record, so it is not changed.
  bool unreadable = false;
};

PowerReading ReadBoth(const support::Guid& scheme, const PowerTweak& tweak) {
  PowerReading reading;
  auto& power = platform::Sys().power;
  for (const bool ac : {true, false}) {
    const auto value =
        power.ReadValueIndex(scheme, tweak.subgroup, tweak.setting,
                             ac ? platform::PowerSource::kAc : platform::PowerSource::kDc);
    if (value) {
      (ac ? reading.ac : reading.dc) = *value;
    } else if (value.error().code != support::ErrorCode::kNotFound) {
      // Any error other than kNotFound marks the whole setting unreadable, so WritePowerSettings
      // records and writes neither side.
      reading.unreadable = true;
    }
  }
  return reading;
}

// One side's record: the value first, then the flag that vouches for it. An unreadable
// value is recorded as "had none" so that a later run knows it was already looked at.
bool RecordSide(const std::wstring& valueName, const std::wstring& hadName,
                const std::optional<std::uint32_t>& value) {
  const EarlierRecord earlier = EarlierDword(hadName);
  // An existing record is never overwritten: kKept is success, and kUnknown (the flag could not be
  // read) is failure.
  if (earlier != EarlierRecord::kNone) return earlier == EarlierRecord::kKept;
  // The value goes in before its flag, so a flag of 1 always has a value behind it; a failed value
  // write leaves no flag, and the side stays unrecorded.
  if (value && !WriteBackupDword(valueName, *value)) return false;
  return WriteBackupDword(hadName, value ? 1 : 0);
}

bool RecordPowerBackup(const PowerWritePlan& plan, const support::Guid& scheme,
                       const PowerTweak& tweak, const PowerReading& reading) {
  bool recorded = true;
  for (const bool ac : {true, false}) {
    const auto name = PowerRecordFor(plan.area, scheme, tweak, ac, PowerWriter::kStep);
    // RecordSide runs before `recorded` is tested, so DC is still recorded after AC failed; a
    // nullopt name (an unreadable record) counts as failure.
    recorded = name && RecordSide(name->value, name->had, ac ? reading.ac : reading.dc) && recorded;
  }
  return recorded;
}

bool WriteSide(const support::Guid& scheme, const PowerTweak& tweak, bool ac) {
  // powercfg is tried only when the API write returns false.
  return WritePowerValue(scheme, tweak.subgroup, tweak.setting, ac, tweak.target) ||
         WritePowerValueByTool(tweak.subgroup, tweak.setting, tweak.target, ac);
}

void ShowSetting(const PowerWritePlan& plan, const TweakRow& row) {
  ShowStepItem(row.title, row.explanation);
  ShowStepStatus(plan.tag, Format(L"%ls  %ls", row.id.c_str(), row.detail.c_str()));
  PrintInfo(L"");
  PrintInfo(Format(L"  %ls (%ls)", row.title.c_str(), row.id.c_str()));
  PrintInfo(Format(L"    %ls", row.explanation.c_str()));
  PrintInfo(Format(L"    %ls", row.detail.c_str()));
}

// The storage variant prints a plain "written." and, on failure, adds no error line or detail
// suffix; both variants update the row state and tally.
void ReportOutcome(const PowerWritePlan& plan, const PowerTweak& tweak, TweakRow& row, bool written,
                   std::optional<std::uint32_t> confirmed, PowerTally& tally) {
  if (written) {
    row.state = kRowDone;
    ++tally.written;
    if (plan.storage) {
      PrintInfo(Format(L"    written."));
    } else {
      PrintInfo(Format(L"    written%ls.",
                       confirmed ? Format(L" (confirmed %u)", *confirmed).c_str() : L""));
    }
    return;
  }
  row.state = kRowFailed;
  ++tally.failed;
  if (!plan.storage) {
    PrintError(
        Format(L"  write failed for %ls (API and powercfg). Continuing with the rest.", tweak.id));
    row.detail = Format(L"%ls  (write failed)", row.detail.c_str());
  }
}

}  // namespace

bool ClaimPowerScheme(const wchar_t* recordName, const support::Guid& scheme) {
  // kUnknown refuses. kKept succeeds only if the stored text parses to this scheme, so a record
  // naming plan A blocks a run on active plan B. kNone records this scheme as braced text.
  switch (EarlierString(recordName)) {
    case EarlierRecord::kUnknown:
      return false;
    case EarlierRecord::kKept: {
      const auto text = ReadBackupString(recordName);
      const auto recorded = text ? support::ParseGuid(*text) : std::nullopt;
      return recorded && *recorded == scheme;
    }
    case EarlierRecord::kNone:
      break;
  }
  return WriteBackupString(recordName, support::BracedGuidText(scheme));
}

bool WritePowerSettings(const support::Guid& scheme, std::span<const PowerTweak> catalogue,
                        std::vector<TweakRow>& rows, std::size_t firstRow,
                        const PowerWritePlan& plan, PowerTally& tally) {
  for (std::size_t i = 0; i < catalogue.size(); ++i) {
    const PowerTweak& tweak = catalogue[i];
    // Rows from firstRow through firstRow plus the catalogue size minus one must exist.
    TweakRow& row = rows[firstRow + i];
    if (StepCancelled()) return false;
    // Hidden settings read as absent until they are shown.
    UnhidePowerSetting(tweak.subgroup, tweak.setting);
    const PowerReading before = ReadBoth(scheme, tweak);
    // AC is preferred for display; DC is shown only when AC is absent, and the flag false when
    // neither side holds a value.
    const std::optional<std::uint32_t> previous = before.ac ? before.ac : before.dc;
    row.state = kRowRunning;
    row.detail = FormatChangeLine(tweak, previous.value_or(0), previous.has_value());
    PublishRows(rows);
    ShowSetting(plan, row);
    DwellPause(tweak.dwellMs);
    // The storage plan checks for cancellation only before the setting, not after the pause.
    if (!plan.storage && StepCancelled()) return false;

    // Nothing is written without a record, so uninstall never meets a value it cannot put back.
    if (before.unreadable || !RecordPowerBackup(plan, scheme, tweak, before)) {
      PrintError(
          Format(L"  the previous value of %ls could not be recorded; left unchanged.", tweak.id));
      row.state = kRowFailed;
      row.detail = Format(L"%ls  (not recorded)", row.detail.c_str());
      ++tally.failed;
      PublishRows(rows);
      continue;
    }
    const bool ac = WriteSide(scheme, tweak, true);
    const bool dc = WriteSide(scheme, tweak, false);
    std::uint32_t readBack = 0;
    std::optional<std::uint32_t> confirmed;
    // Only AC is read back, and it confirms only when it equals the target.
    if (ReadPowerValue(scheme, tweak.subgroup, tweak.setting, true, readBack) &&
        readBack == tweak.target) {
      confirmed = readBack;
      row.detail = FormatChangeLine(tweak, previous.value_or(0), previous.has_value());
    }
    // Any one success counts: if both writers fail but AC already reads back the target, the
    // setting is still written.
    const bool written = ac || dc || confirmed.has_value();
    ReportOutcome(plan, tweak, row, written, confirmed, tally);
    PublishRows(rows);
    DwellPause(plan.storage ? kStoragePauseMs : written ? kWrittenPauseMs : kFailedPauseMs);
  }
  return true;
}

namespace {

// Whether any value of the catalogue was recorded (a step that failed before its first
// setting needs no scheme to be restored); nullopt when a flag cannot be read.
std::optional<bool> HasPowerRecords(std::span<const PowerTweak> catalogue, const wchar_t* prefix) {
  for (const PowerTweak& tweak : catalogue) {
    const PowerBackupNames names = PowerBackupNamesFor(prefix, tweak.id);
    for (const std::wstring& flag : {names.hadAc, names.hadDc}) {
      // The outer optional failing means the flag could not be read; an absent flag counts as 0.
      const auto had = ReadRecordDword(flag);
      if (!had) return std::nullopt;
      // Returns at the first set flag, so an unreadable flag later in the catalogue is not
      // reached.
      if (had->value_or(0) != 0) return true;
    }
  }
  return false;
}

// One recorded side back; false when its records cannot be read or the write fails.
bool RestorePowerSide(const support::Guid& scheme, const PowerTweak& tweak, bool ac,
                      const PowerBackupNames& names, int& restored) {
  const auto had = ReadRecordDword(ac ? names.hadAc : names.hadDc);
  if (!had) return false;
  // A flag of 0, or no flag, means this side was never changed, so there is nothing to restore.
  if (had->value_or(0) == 0) return true;
  const auto value = ReadRecordDword(ac ? names.ac : names.dc);
  if (!value) return false;
  // The value is written before its flag, so a flag without one was never the program's.
  if (!*value) return true;
  if (!WritePowerValue(scheme, tweak.subgroup, tweak.setting, ac, **value)) return false;
  // `restored` counts AC sides only, so one setting restored on both sides adds 1.
  if (ac) ++restored;
  return true;
}

}  // namespace

bool RestorePowerRecords(const wchar_t* schemeRecord, std::span<const PowerTweak> catalogue,
                         const wchar_t* prefix, const wchar_t* what, int& restored) {
  const std::optional<bool> any = HasPowerRecords(catalogue, prefix);
  // With no records at all the scheme is never read, so a step that stopped before its first
  // setting restores trivially.
  if (any && !*any) return true;
  auto& power = platform::Sys().power;
  // The values go back onto the scheme they were written to, whatever is active now.
  const auto active = power.ActiveScheme();
  const auto recorded = ReadRecordString(schemeRecord);
  std::optional<support::Guid> scheme;
  if (recorded && *recorded) scheme = support::ParseGuid(**recorded);
  // The active scheme stands in when the plan record is absent or does not parse; if the record
  // itself cannot be read, no scheme is chosen and the restore fails.
  if (recorded && !scheme && active) scheme = *active;
  if (!any || !scheme) {
    PrintError(
        Format(L"The power scheme or records could not be read; %ls were not restored.", what));
    return false;
  }
  bool complete = true;
  for (const PowerTweak& tweak : catalogue) {
    const PowerBackupNames names = PowerBackupNamesFor(prefix, tweak.id);
    for (const bool ac : {true, false}) {
      // Every side is attempted; one failure only clears `complete`.
      complete = RestorePowerSide(*scheme, tweak, ac, names, restored) && complete;
    }
  }
  // Re-activating is needed only when the restored scheme is the active one, since written values
  // take effect when a plan is made active.
  if (active && *active == *scheme) (void)power.SetActiveScheme(*scheme);
  return complete;
}
