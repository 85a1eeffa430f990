// What the hardening writes over, kept in the same store and under the same record as the
// steps' own changes: the first to change a value records it, the other keeps that record,
// so uninstall has one previous value per setting. The hardening also records what only it
// changes (the power values of plans the steps never touched, a pinned service's failure
// actions), and its restore puts those back, together with shared records whose step never
// ran (that step's restore does nothing then).
#pragma once

#include <string>

#include "platform/services.h"
#include "support/guid.h"
#include "tweaks/power_records.h"
#include "tweaks/tweak_records.h"

inline constexpr wchar_t kGameDvrPolicyKey[] = L"SOFTWARE\\Policies\\Microsoft\\Windows\\GameDVR";
inline constexpr wchar_t kGameDvrPolicyValue[] = L"AllowGameDVR";
// GPU Config's tweak id of the same policy, whose record both share.
inline constexpr wchar_t kGameDvrTweakId[] = L"GAMEDVR";

// The AC and DC values of `tweak` in `scheme`, unless recorded already. False when either is
// neither recorded from before nor could be recorded now: the value must not be written then.
bool RecordSchemeValueOnce(PowerArea area, const support::Guid& scheme, const PowerTweak& tweak);
// The service's start type and failure actions. False when the start type could not be
// recorded: the service must stay as it is.
bool RecordServiceOnce(const std::wstring& name, platform::ServiceHandle& service);
// The Game DVR policy value, under GPU Config's record of the same value. False when it must
// not be written: a value of another type (not ours to change), one that cannot be read, or
// a record that failed.
bool RecordGameDvrPolicyOnce();

// Puts back what the hardening recorded, and what earlier versions recorded under names of
// their own. False when a recorded value could not be put back: the records must stay.
bool RestoreHardening();
