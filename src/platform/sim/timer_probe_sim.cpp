#include "platform/sim/timer_probe_sim.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/sim/sim_machine.h"

namespace platform {
namespace {

// The child's own limits: this many wakes or this much time, whichever comes first.
constexpr std::size_t kWakes = 300;
constexpr std::int64_t kLimitMs = 800;

}  // namespace

void RegisterTimerProbe(SimMachine& machine) {
  machine.processes.Register(
      machine.environment.ExecutablePath(), [&machine](const std::wstring& command_line) {
        if (command_line.find(L" --timer-probe") == std::wstring::npos)
          return SimProcesses::Outcome::Ends(1, 0);
        // The wakes follow one another on the child's own timeline, from the run's start.
        const std::int64_t start = machine.clock.PerformanceCounter();
        std::int64_t now = start;
        std::vector<double> wakes;
        while (wakes.size() < kWakes && now - start < kLimitMs * SimClock::kCountsPerMs) {
          const std::int64_t woke = machine.timer.WakeOfProcessAskingNothing(now, 1);
          wakes.push_back(static_cast<double>(woke - now) / SimClock::kCountsPerMs);
          now = woke;
        }
        const auto middle = wakes.begin() + static_cast<std::ptrdiff_t>((wakes.size() - 1) / 2);
        std::nth_element(wakes.begin(), middle, wakes.end());
        char line[80];
        std::snprintf(line, sizeof line, "Sleep(1) median %.4f ms over %u wakes\r\n", *middle,
                      static_cast<unsigned>(wakes.size()));
        SimProcesses::Outcome outcome = SimProcesses::Outcome::Ends(
            0, static_cast<std::uint32_t>((now - start) / SimClock::kCountsPerMs));
        outcome.output = line;
        return outcome;
      });
}

}  // namespace platform
