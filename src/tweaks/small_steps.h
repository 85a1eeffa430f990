// The Prepare, Memory and Storage steps and the restores of the last two.
#pragma once

#include <string>
#include <vector>

#include "tweaks/tweak_row.h"

// Prepare.
// At process start, before anything can use COM: lets System Restore's service call back
// (the first COM user fixes a process's security for good). A process whose security was
// fixed already is logged, RPC_E_TOO_LATE named: its restore points will be refused.
void AllowRestorePointCallbacks();
bool CreateRestorePoint(std::wstring& message);
// Always true: a refused restore point fails its row, not the step.
bool ApplyPrepare();
// The same; `restorePointMade` tells whether the point exists.
bool ApplyPrepare(bool& restorePointMade);

// Memory: true when either row ended done.
bool ApplyMemory();
bool RestoreMemory();

// Storage.
// False when the active scheme cannot be opened or recorded, or the feed cancelled.
bool ApplyStoragePowerSettings(std::vector<TweakRow>& rows, int& written, int& failed);
// True when at least one disk has its write cache on.
bool EnableDiskWriteCache(int& enabled, int& failed);
// True when at least one storage setting was written.
bool ApplyStorage();
bool RestoreStorage();
