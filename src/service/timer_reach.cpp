/*
 * Measures whether the held timer period reaches programs that request none. Run with
 * kTimerProbeSwitch, this executable times Sleep(1) and prints one median line. MeasureTimerReach,
 * in the parent, starts that child only while the service runs with a non-zero desired resolution,
 * parses the line with ParseProbeMedian and passes the median to JudgeTimerReach. TimerReachWords
 * and TimerReachLine turn the finding into text.
 */
#include "service/timer_reach.h"

#include <algorithm>
#include <cwchar>
#include <vector>

#include "app/output.h"
#include "app/tool_output.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/system.h"
#include "service/service_control.h"
#include "service/service_values.h"

namespace {

// Starting an exe takes a moment (longer under a virus scan); the child itself stops
// sampling after kProbeMs.
constexpr std::uint32_t kProbeTimeoutMs = 10000;
// Must match the line RunTimerProbe writes; swscanf reads the printed %.4f median back through
// %lf.
constexpr wchar_t kMedianPattern[] = L"Sleep(1) median %lf ms over %u wakes";

}  // namespace

int RunTimerProbe() {
  // Nothing here requests a period: the point is to see what such a program gets.
  platform::Clock& clock = platform::Sys().clock;
  const double counts_per_ms = static_cast<double>(clock.PerformanceFrequency()) / 1000.0;
  std::vector<double> wakes;
  wakes.reserve(kProbeWakes);
  const std::int64_t started = clock.PerformanceCounter();
  std::int64_t before = started;
  // The elapsed check runs before each sleep, so the last wake may end past kProbeMs. The first
  // pass always runs, so wakes is never empty below.
  while (wakes.size() < kProbeWakes && (before - started) / counts_per_ms < kProbeMs) {
    clock.Sleep(1);
    const std::int64_t after = clock.PerformanceCounter();
    wakes.push_back((after - before) / counts_per_ms);
    before = after;
  }
  // The lower middle, as every median of this program.
  const auto middle = wakes.begin() + static_cast<std::ptrdiff_t>((wakes.size() - 1) / 2);
  std::nth_element(wakes.begin(), middle, wakes.end());
  WriteStandardOutput(Format(L"Sleep(1) median %.4f ms over %u wakes\n", *middle,
                             static_cast<unsigned>(wakes.size())));
  return 0;
}

std::optional<double> ParseProbeMedian(const std::wstring& output) {
  double median = 0;
  unsigned wakes = 0;
  // Both fields must convert, or the result is nullopt. The negated range test below also rejects
  // a NaN median, which fails both comparisons.
  if (std::swscanf(output.c_str(), kMedianPattern, &median, &wakes) != 2) return std::nullopt;
  // A real median lies between the 1 ms asked for and a few default ticks.
  if (!(median >= 0.5 && median <= 100.0) || wakes == 0 || wakes > kProbeWakes) return std::nullopt;
  return median;
}

TimerReach JudgeTimerReach(std::uint32_t held, double medianMs) {
  // With Ms(held) = 0.5 the bound is 1 + 2 × 0.5 = 2.0, so a median of 1.6 gives kOtherPrograms
  // and 15.6 gives kAskersOnly.
  return medianMs <= 1.0 + 2.0 * Ms(held) ? TimerReach::kOtherPrograms : TimerReach::kAskersOnly;
}

TimerReachFinding MeasureTimerReach() {
  TimerReachFinding finding;
  // The default kNothingHeld stays the answer while the service is not running or holds no desired
  // resolution.
  if (QueryTimerServiceState() != ServiceState::Running) return finding;
  finding.held = ReadProductDword(kDesiredResolution).value_or(0);
  if (finding.held == 0) return finding;
  // From here on, any failure leaves kUnmeasured: a child that could not run, exited non-zero or
  // printed no valid median.
  finding.reach = TimerReach::kUnmeasured;
  const auto run = RunToolForOutput(platform::Sys().environment.ExecutablePath(), kTimerProbeSwitch,
                                    kProbeTimeoutMs);
  if (!run || run->exitCode != 0) return finding;
  const auto median = ParseProbeMedian(run->text);
  if (!median) return finding;
  finding.medianMs = *median;
  finding.reach = JudgeTimerReach(finding.held, *median);
  return finding;
}

std::wstring TimerReachWords(TimerReach reach) {
  switch (reach) {
    case TimerReach::kOtherPrograms:
      return L"reaches other programs";
    case TimerReach::kAskersOnly:
      return L"only programs that ask for it get the held period on this Windows build";
    case TimerReach::kUnmeasured:
      return L"could not be measured";
    case TimerReach::kNothingHeld:
      break;
  }
  // kNothingHeld and any value outside the enumerators reach this return.
  return L"nothing is held";
}

std::wstring TimerReachLine(const TimerReachFinding& finding) {
  const std::wstring words = TimerReachWords(finding.reach);
  // These two carry no measured median, so their line has no numbers.
  if (finding.reach == TimerReach::kNothingHeld || finding.reach == TimerReach::kUnmeasured)
    return L"Held period: " + words;
  return Format(
      L"Held period %.4f ms: %ls (measured: a program that asks for nothing wakes "
      L"from Sleep(1) in %.4f ms)",
      Ms(finding.held), words.c_str(), finding.medianMs);
}
