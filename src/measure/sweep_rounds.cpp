// The adaptive rounds of a sweep: after the first pass, visits go only where the choice
// is still open, until the sweep's budget of modelled sleeping time is spent or nothing
// is left in question.
#include <algorithm>

#include "app/output.h"
#include "measure/adaptive_rounds.h"
#include "measure/sampler.h"
#include "measure/sweep_run.h"

namespace {

double Ms(std::uint32_t units) { return units / 10000.0; }

}  // namespace

bool SweepRun::Rounds() {
  if (!Adaptive()) return true;
  const AdaptiveRounds& rules = config_.adaptive;
  // The finest period another process was seen holding inside the grid: at every period
  // above it a fixed plan's visits may find the clock taken and sleep only their settling.
  std::uint32_t held = 0;
  const auto see_held = [&](std::uint32_t period) {
    if (period != 0 && period < candidates_.back().requested) {
      held = held == 0 ? period : std::min(held, period);
    }
  };
  // The budget of the fixed plan it stands in for, but for its settling, gives nothing to
  // a candidate the first pass could not measure, nor to one another process may mask: how
  // long it holds the clock is not known, and a fixed plan might have slept no more there.
  const auto budget = [&] {
    double ms = estimate_.sweepSeconds * 1000;
    for (const Candidate& c : candidates_) {
      see_held(c.interferer);
      if (!c.HasData() || (held != 0 && c.requested > held)) {
        ms -= rules.budgetPerCandidateMs - VisitMs(0, 0);
      }
    }
    return ms;
  };
  double budget_ms = budget();
  const double visit_ms = VisitMs(rules.roundLoop, rules.roundIdle);
  double spent_ms = static_cast<double>(candidates_.size()) * VisitMs(counts_.loop, counts_.idle);
  const std::uint32_t pass = PassCount();
  std::size_t visited = 0;
  for (;;) {
    // With no request of this process the kernel reports what others hold.
    platform::TimerRange now;
    if (QueryTimerRange(now)) see_held(now.current);
    budget_ms = budget();
    RoundPlan plan = PlanRound(candidates_, config_);
    // A visit starts only when the budget still holds all of it.
    const double left_ms = budget_ms - spent_ms;
    const auto affordable = left_ms >= visit_ms ? static_cast<std::size_t>(left_ms / visit_ms) : 0;
    if (plan.visits.empty() || affordable == 0) break;
    if (plan.visits.size() > affordable) plan.visits.resize(affordable);
    ++rounds_;
    const std::size_t open = candidates_.size() - plan.out.size();
    for (std::size_t c : plan.visits) {
      const double elapsed = Elapsed(sweep_started_);
      const double remaining = (budget_ms - spent_ms) * elapsed / spent_ms;
      const double period_ms = Ms(candidates_[c].requested);
      ShowProgress(Format(L"Adaptive round %u  %.4f ms  [%llu open]  elapsed %ls  remaining ~%ls",
                          rounds_, period_ms, static_cast<unsigned long long>(open),
                          FormatDuration(elapsed).c_str(), FormatDuration(remaining).c_str()));
      if (feed_ != nullptr) {
        feed_->SetProgress(spent_ms / budget_ms * estimate_.sweepShare, elapsed, remaining);
        feed_->ShowStatus(L"SWEEP", Format(L"round %u  %.4f ms", rounds_, period_ms));
        feed_->ShowItem(
            Format(L"Refining %.4f ms  \u00b7  round %u", period_ms, rounds_),
            L"This period's part in the choice is still open: it claims never to miss a tick "
            L"on too few wakes, or its score still overlaps the best. Periods that are "
            L"clearly out get no more wakes, so the time goes where the decision is.");
      }
      if (Cancelled()) return Fail(L"Cancelled.");
      if (MeasureCandidate(candidates_[c], rules.roundLoop, rules.roundIdle) !=
          MeasureOutcome::kMeasured) {
        ++candidates_[c].skippedPasses;
      }
      spent_ms += visit_ms;
      ++visited;
      if (Cancelled()) return Fail(L"Cancelled.");
      Rescore(candidates_[c], 0.5, config_.samples);
      ReportSweep(pass, rounds_, static_cast<std::int32_t>(c));
    }
  }
  ClearProgress();
  PrintInfo(
      Format(L"Adaptive rounds: %u round(s), %llu visit(s) of (%u + %u) samples; the sweep "
             L"slept ~%ls against ~%ls for the candidates that could be measured.",
             rounds_, static_cast<unsigned long long>(visited), rules.roundLoop, rules.roundIdle,
             FormatDuration(spent_ms / 1000).c_str(), FormatDuration(budget_ms / 1000).c_str()));
  return true;
}
