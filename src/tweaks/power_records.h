// The one record of each power value, shared by the step that tunes a catalogue on its plan
// and the hardening that writes the same catalogue into every plan. Whoever writes a value
// first records it; the other finds that record and keeps it, so uninstall has exactly one
// previous value to put back.
#pragma once

#include <optional>
#include <span>

#include "platform/power.h"
#include "support/guid.h"
#include "tweaks/backup_names.h"
#include "tweaks/tweak_records.h"

// Which power catalogue: CPU Tune's processor settings or Storage's.
enum class PowerArea { kProcessor, kStorage };

std::span<const PowerTweak> PowerTable(PowerArea area);

// Who is about to record: the step on its own plan, or the hardening on any plan.
enum class PowerWriter { kStep, kHardening };

// The names of one side's record of `tweak` in `scheme`.
struct PowerRecordName {
  std::wstring value, had;
};
// The record of the AC (or DC) value of `tweak` in `scheme`: the step's ("Ppm_<id>_ac",
// "Ppm_<id>_hadAc") when the step's plan record names `scheme` and the step recorded that
// value; else the per-plan one ("GuardPpm_<plan>_<id>_ac", ...) when that holds it; else, for
// a record not yet made, the writer's own. Each side on its own: one writer may have
// recorded one side and the other writer the other. Nullopt when a record cannot be read:
// nothing may be recorded over it.
std::optional<PowerRecordName> PowerRecordFor(PowerArea area, const support::Guid& scheme,
                                              const PowerTweak& tweak, bool ac, PowerWriter writer);
// The per-plan names alone, for the restore that walks every plan.
PowerBackupNames PlanRecordNames(PowerArea area, const support::Guid& scheme,
                                 const PowerTweak& tweak);

// Every power scheme, at most 64, or those listed before the enumeration failed.
platform::PowerSchemeList EveryPowerScheme();
// Windows applies values written to the active plan only when a plan is made active: called
// once after a pass that wrote into `written` plans, it re-activates the active one among them.
void ActivateIfWritten(std::span<const support::Guid> written);
