// The process's exit codes. Every command keeps to them; --help and the README list them.
#pragma once

inline constexpr int kExitSuccess = 0;
// The command failed, or its command line was refused (the message says which).
inline constexpr int kExitFailed = 1;
// Nothing to do: a step skipped by its --no-* switch, nothing recorded to restore, no
// driver package to install.
inline constexpr int kExitNothingToDo = 2;
// Administrator rights are needed and were not given (the UAC prompt was declined, or
// elevation did not take effect).
inline constexpr int kExitNotElevated = 3;
// The user said no at the command's question, or stopped it.
inline constexpr int kExitCancelled = 4;
