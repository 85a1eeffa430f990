#include "tweaks/power_records.h"

#include <algorithm>

#include "platform/system.h"
#include "support/guid_parse.h"
#include "tweaks/backup_store.h"
#include "tweaks/ppm_catalogue.h"
#include "tweaks/small_step_catalogue.h"

namespace {

constexpr std::size_t kMaxSchemes = 64;

// Whether either side of a record exists; nullopt when a flag cannot be read.
std::optional<bool> Recorded(const PowerBackupNames& names) {
  const EarlierRecord ac = EarlierDword(names.hadAc);
  const EarlierRecord dc = EarlierDword(names.hadDc);
  if (ac == EarlierRecord::kUnknown || dc == EarlierRecord::kUnknown) return std::nullopt;
  return ac == EarlierRecord::kKept || dc == EarlierRecord::kKept;
}

bool IsStepPlan(PowerArea area, const support::Guid& scheme) {
  const auto text = ReadBackupString(area == PowerArea::kProcessor ? kPpmScheme : kStorageScheme);
  const auto recorded = text ? support::ParseGuid(*text) : std::nullopt;
  return recorded && *recorded == scheme;
}

}  // namespace

std::span<const PowerTweak> PowerTable(PowerArea area) {
  return area == PowerArea::kProcessor ? PpmCatalogue() : StoragePowerCatalogue();
}

PowerBackupNames PlanRecordNames(PowerArea area, const support::Guid& scheme,
                                 const PowerTweak& tweak) {
  const std::wstring prefix =
      (area == PowerArea::kProcessor ? L"GuardPpm_" : L"GuardPwr_") + support::GuidText(scheme);
  return PowerBackupNamesFor(prefix.c_str(), tweak.id);
}

std::optional<PowerBackupNames> PowerRecordNames(PowerArea area, const support::Guid& scheme,
                                                 const PowerTweak& tweak, PowerWriter writer) {
  // The step writes only onto the plan it recorded; the hardening meets the step's records
  // only on that plan.
  const bool stepPlan = writer == PowerWriter::kStep || IsStepPlan(area, scheme);
  const PowerBackupNames step = PowerBackupNamesFor(
      area == PowerArea::kProcessor ? kPpmPrefix : kStoragePowerPrefix, tweak.id);
  if (stepPlan) {
    const std::optional<bool> byStep = Recorded(step);
    if (!byStep) return std::nullopt;
    if (*byStep) return step;
  }
  const PowerBackupNames plan = PlanRecordNames(area, scheme, tweak);
  const std::optional<bool> byPlan = Recorded(plan);
  if (!byPlan) return std::nullopt;
  if (*byPlan) return plan;
  return writer == PowerWriter::kStep ? step : plan;
}

platform::PowerSchemeList EveryPowerScheme() {
  platform::PowerSchemeList list = platform::Sys().power.EnumerateSchemes();
  if (list.schemes.size() > kMaxSchemes) list.schemes.resize(kMaxSchemes);
  return list;
}

void ActivateIfWritten(std::span<const support::Guid> written) {
  auto& power = platform::Sys().power;
  const auto active = power.ActiveScheme();
  if (active && std::find(written.begin(), written.end(), *active) != written.end()) {
    (void)power.SetActiveScheme(*active);
  }
}
