/*
 * Decides which record each side of a power value lives under, so the step and the hardening share
 * one previous value, and it lists and re-activates schemes for passes over every plan.
 * PowerRecordFor checks the step's record first (for the hardening, only on the plan the step
 * recorded via IsStepPlan), then the per-plan record from PlanRecordNames, and only when neither
 * holds a value picks the writer's own names. PowerTable maps an area to its catalogue.
 */
#include "tweaks/power_records.h"

#include <algorithm>

#include "platform/system.h"
#include "support/guid_parse.h"
#include "tweaks/backup_store.h"
#include "tweaks/ppm_catalogue.h"
#include "tweaks/small_step_catalogue.h"

namespace {

// At most 64 schemes are handled per pass.
constexpr std::size_t kMaxSchemes = 64;

PowerRecordName Side(const PowerBackupNames& names, bool ac) {
  return ac ? PowerRecordName{names.ac, names.hadAc} : PowerRecordName{names.dc, names.hadDc};
}

// Whether the step recorded `scheme` as its plan; nullopt when that cannot be read.
std::optional<bool> IsStepPlan(PowerArea area, const support::Guid& scheme) {
  // The processor area reads CPU Tune's plan record; the storage area reads Storage's.
  const auto text = ReadRecordString(area == PowerArea::kProcessor ? kPpmScheme : kStorageScheme);
  if (!text) return std::nullopt;
  // A plan record that is absent or does not parse gives false, not nullopt.
  const auto recorded = *text ? support::ParseGuid(**text) : std::nullopt;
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

std::optional<PowerRecordName> PowerRecordFor(PowerArea area, const support::Guid& scheme,
                                              const PowerTweak& tweak, bool ac,
                                              PowerWriter writer) {
  // The step writes only onto the plan it recorded; the hardening meets the step's records
  // only on that plan.
  std::optional<bool> stepPlan = true;
  if (writer == PowerWriter::kHardening) stepPlan = IsStepPlan(area, scheme);
  if (!stepPlan) return std::nullopt;
  const PowerRecordName step =
      Side(PowerBackupNamesFor(area == PowerArea::kProcessor ? kPpmPrefix : kStoragePowerPrefix,
                               tweak.id),
           ac);
  if (*stepPlan) {
    const EarlierRecord byStep = EarlierDword(step.had);
    if (byStep == EarlierRecord::kUnknown) return std::nullopt;
    // A value the step already recorded wins on the step's plan; an unreadable flag stops
    // everything.
    if (byStep == EarlierRecord::kKept) return step;
  }
  const PowerRecordName plan = Side(PlanRecordNames(area, scheme, tweak), ac);
  const EarlierRecord byPlan = EarlierDword(plan.had);
  if (byPlan == EarlierRecord::kUnknown) return std::nullopt;
  if (byPlan == EarlierRecord::kKept) return plan;
  // With no record yet, the step uses its own names and the hardening the per-plan ones; on a plan
  // that is not the step's, the hardening always lands on the per-plan names.
  return writer == PowerWriter::kStep ? step : plan;
}

platform::PowerSchemeList EveryPowerScheme() {
  platform::PowerSchemeList list = platform::Sys().power.EnumerateSchemes();
  // Extra schemes beyond the cap are dropped from the end of the list.
  if (list.schemes.size() > kMaxSchemes) list.schemes.resize(kMaxSchemes);
  return list;
}

void ActivateIfWritten(std::span<const support::Guid> written) {
  auto& power = platform::Sys().power;
  const auto active = power.ActiveScheme();
  // The active plan is re-set only when this pass wrote into it.
  if (active && std::find(written.begin(), written.end(), *active) != written.end()) {
    (void)power.SetActiveScheme(*active);
  }
}
