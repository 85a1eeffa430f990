#include "app/run_outcome.h"

#include "app/thread_context.h"
#include "platform/clock.h"
#include "platform/system.h"

RunOutcome& CurrentRunOutcome() {
  static RunOutcome outcome;
  return outcome;
}

void RecordMeasurement(const Options& chosen, const BenchmarkResult& result, std::uint32_t period) {
  RunOutcome& outcome = CurrentRunOutcome();
  outcome.measured = true;
  outcome.fidelity = chosen.fidelity;
  outcome.result = result;
  outcome.period = period;
}

void RecordInstall(std::uint32_t period, bool installed) {
  RunOutcome& outcome = CurrentRunOutcome();
  outcome.period = period;
  outcome.installTried = true;
  outcome.installed = installed;
}

RunCapture::RunCapture() : previous_(CurrentThreadContext().feed) { BindThreadFeed(this); }

RunCapture::~RunCapture() { BindThreadFeed(previous_); }

// Only a count between two timed wakes: the clock is read at the reports, not here.
void RunCapture::AddSample(std::uint32_t, double, bool) {
  if (CurrentRunOutcome().samples++ == 0) first_tick_ = platform::Sys().clock.TickCount64();
}

void RunCapture::Stamp() {
  if (first_tick_ == 0) return;
  CurrentRunOutcome().seconds = (platform::Sys().clock.TickCount64() - first_tick_) / 1000.0;
}

void RunCapture::ShowSweep(const gui::SweepView& sweep, std::int32_t) {
  Stamp();
  // The report after the merge carries every candidate's final score.
  if (sweep.passCount == 0) CurrentRunOutcome().candidates = sweep.candidates;
}

void RunCapture::ShowVerify(const std::vector<gui::CandidateView>& finalists, std::int32_t,
                            std::uint32_t) {
  Stamp();
  CurrentRunOutcome().finalists = finalists;
}
