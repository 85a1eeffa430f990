// --restore STEP: one step's recorded values back, and its records gone, while every
// other step, the product key and (but for the timer step) the service stay.
#pragma once

#include <string>
#include <vector>

enum class RestoreOutcome { kRestored, kNothingToRestore, kFailed };

// The names of the values `step` keeps under the product key.
std::vector<std::wstring> StepRecordNames(const std::wstring& step);
RestoreOutcome RestoreStep(const std::wstring& step);
// 0 restored, 2 nothing to restore, 1 a value could not be put back (records kept).
int RunRestoreCommand(const std::wstring& step);
