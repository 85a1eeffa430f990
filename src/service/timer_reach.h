// Does the held period reach other programs? Since Windows 10 2004 a timer request belongs
// to the process that makes it, and GlobalTimerResolutionRequests is honoured only on some
// builds, so the answer is measured rather than promised: a short child of this exe, which
// requests no period itself, times Sleep(1) and reports its median; a median near the held
// period means the hold reaches programs that do not ask.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The hidden switch that makes this exe the child: it requests nothing, times Sleep(1) (at
// most kProbeWakes wakes or kProbeMs of them) and prints one line, "Sleep(1) median %.4f ms
// over %u wakes". 0.
inline constexpr wchar_t kTimerProbeSwitch[] = L"--timer-probe";
inline constexpr std::uint32_t kProbeWakes = 300;
inline constexpr std::uint32_t kProbeMs = 800;
int RunTimerProbe();

// The child's median from its line; nullopt for anything else (the line is read as hostile).
std::optional<double> ParseProbeMedian(const std::wstring& output);

enum class TimerReach {
  kNothingHeld,    // the service does not run, so nothing is held to reach anyone
  kUnmeasured,     // the child did not start, timed out or printed no median
  kOtherPrograms,  // a program that asks for nothing wakes at the held period
  kAskersOnly,     // it wakes at the default period: only programs that ask get the held one
};

struct TimerReachFinding {
  TimerReach reach = TimerReach::kNothingHeld;
  std::uint32_t held = 0;  // 100-ns units; 0 when nothing is held
  double medianMs = 0;     // the child's Sleep(1) median when measured
};

// The comparison alone: a Sleep(1) wakes at the first tick at least 1 ms away, so at the held
// period P it takes at most 1 ms + P plus the wake latency; 1 ms + 2P leaves room for that
// latency and still sits far below the default 15.6 ms tick.
TimerReach JudgeTimerReach(std::uint32_t held, double medianMs);

// Reads the held period (the running service's), starts the child and judges its answer.
TimerReachFinding MeasureTimerReach();

// "reaches other programs", "only programs that ask for it get the held period on this
// Windows build", "nothing is held", "could not be measured".
std::wstring TimerReachWords(TimerReach reach);
// The finding with its evidence, for --status, the install and the hold's result.
std::wstring TimerReachLine(const TimerReachFinding& finding);
