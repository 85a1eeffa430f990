// The program's own timer probe (its exe started with --timer-probe) on the simulated
// machine: another process that requests no period and times Sleep(1) on the sim timer, so
// it wakes where Windows would wake such a process (see RequestReach). It prints the
// line the real child prints.
#pragma once

namespace platform {

class SimMachine;

// Registers the stand-in for the exe the sim environment names now.
void RegisterTimerProbe(SimMachine& machine);

}  // namespace platform
