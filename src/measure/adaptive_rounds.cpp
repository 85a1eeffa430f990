#include "measure/adaptive_rounds.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "measure/sweep_rules.h"

namespace {

// Intervals reach two spreads either side of the measured value.
constexpr double kSpreadsEachSide = 2;
// The standard error of mean + stdev is about 1.22 stdev / sqrt(n) for normal wakes.
constexpr double kSpreadPerStdev = 1.25;

double PatternSpread(const SampleStats& s) {
  if (s.count < 2) return 0;
  return kSpreadPerStdev * s.stdev / std::sqrt(static_cast<double>(s.count));
}

std::size_t WindowFrom(std::size_t k) { return k >= 2 ? k - 2 : 0; }
std::size_t WindowTo(std::size_t k, std::size_t n) { return std::min(k + 2, n - 1); }

// The spread of a smoothed score: the window's spreads added as independent errors.
double SmoothedSpread(std::span<const Candidate> candidates, std::size_t k) {
  double sum = 0;
  int count = 0;
  for (std::size_t i = WindowFrom(k); i <= WindowTo(k, candidates.size()); ++i) {
    if (!candidates[i].HasData()) continue;
    const double s = ScoreSpread(candidates[i]);
    sum += s * s;
    ++count;
  }
  return count == 0 ? 0 : std::sqrt(sum) / count;
}

std::vector<std::size_t> Leaders(std::span<const Candidate> candidates,
                                 std::span<const double> smoothed, std::size_t best) {
  std::vector<double> spread(candidates.size(), 0);
  for (std::size_t k = 0; k < candidates.size(); ++k) {
    if (smoothed[k] < kNoScore) spread[k] = SmoothedSpread(candidates, k);
  }
  const double upper = smoothed[best] + kSpreadsEachSide * spread[best];
  std::vector<std::size_t> leaders;
  for (std::size_t k = 0; k < candidates.size(); ++k) {
    if (smoothed[k] < kNoScore && smoothed[k] - kSpreadsEachSide * spread[k] <= upper) {
      leaders.push_back(k);
    }
  }
  std::stable_sort(leaders.begin(), leaders.end(),
                   [&](std::size_t a, std::size_t b) { return smoothed[a] < smoothed[b]; });
  return leaders;
}

bool Contains(const std::vector<std::size_t>& list, std::size_t k) {
  return std::find(list.begin(), list.end(), k) != list.end();
}

// The member of k's window with data and the fewest wakes that is not visited yet.
std::optional<std::size_t> LeastWoken(std::span<const Candidate> candidates, std::size_t k,
                                      const std::vector<std::size_t>& visits) {
  std::optional<std::size_t> pick;
  for (std::size_t i = WindowFrom(k); i <= WindowTo(k, candidates.size()); ++i) {
    if (!candidates[i].HasData() || Contains(visits, i)) continue;
    if (!pick || WakesOf(candidates[i]) < WakesOf(candidates[*pick])) pick = i;
  }
  return pick;
}

std::uint64_t LateWakes(const Candidate& c) {
  return c.loopStats.lateCount + c.idleStats.lateCount;
}

// Clean by the sweep's rule and not one wake late: the claim that more wakes may prove.
bool LooksClean(const Candidate& c) { return c.HasData() && c.clean && LateWakes(c) == 0; }

// Every member of k's window with data looks clean.
bool WindowClean(std::span<const Candidate> candidates, std::size_t k) {
  for (std::size_t i = WindowFrom(k); i <= WindowTo(k, candidates.size()); ++i) {
    if (candidates[i].HasData() && !LooksClean(candidates[i])) return false;
  }
  return true;
}

}  // namespace

std::uint32_t WakesOf(const Candidate& c) {
  return static_cast<std::uint32_t>(c.loopSamples.size() + c.idleSamples.size());
}

double ScoreSpread(const Candidate& c) {
  if (!c.HasData()) return 0;
  const double loop = PatternSpread(c.loopStats), idle = PatternSpread(c.idleStats);
  const double measured = 0.5 * std::sqrt(loop * loop + idle * idle);
  // A miss rate m adds about a tick times sqrt(m) to the deviation, so its own error of
  // sqrt(m / n) reaches the score as half a tick over sqrt(n) whatever m is. With no miss
  // seen the rate may still be up to 3 / n (the 95 % bound).
  const double tick = c.requested / 10000.0;
  const double rate = LateWakes(c) > 0 ? 1 : 3;
  return std::max(measured, 0.5 * tick * std::sqrt(rate / WakesOf(c)));
}

bool ClaimProven(const Candidate& c, const AdaptiveRounds& rules) {
  return LooksClean(c) && WakesOf(c) >= rules.boundaryWakes;
}

std::size_t SafestBest(std::span<const Candidate> candidates, std::span<const double> smoothed,
                       std::size_t best) {
  if (WindowClean(candidates, best)) return best;
  for (std::size_t k : Leaders(candidates, smoothed, best)) {
    if (WindowClean(candidates, k)) return k;
  }
  return best;
}

std::size_t ProvenTarget(std::span<const Candidate> candidates, std::size_t target,
                         std::uint32_t margin, const AdaptiveRounds& rules) {
  if (ClaimProven(candidates[target], rules)) return target;
  const std::uint64_t reach = std::uint64_t{candidates[target].requested} + margin;
  for (std::size_t k = target + 1; k < candidates.size() && candidates[k].requested <= reach; ++k) {
    if (ClaimProven(candidates[k], rules)) return k;
  }
  return target;
}

RoundPlan PlanRound(std::span<const Candidate> candidates, const SweepConfig& config) {
  RoundPlan plan;
  const std::vector<double> smoothed = SmoothScores(candidates);
  const std::optional<std::size_t> measured_best = FindBestMeasured(smoothed);
  if (!measured_best) return plan;
  // The landmarks the merge will find on what is measured so far.
  const std::size_t best = SafestBest(candidates, smoothed, *measured_best);
  const std::optional<std::size_t> first_clean = FindFirstClean(candidates);
  const std::optional<std::size_t> last_miss =
      first_clean ? FindLastMiss(candidates, *first_clean) : std::nullopt;
  const std::uint32_t width = TransitionWidth(candidates, first_clean, last_miss);
  const std::uint32_t margin = ChooseMargin(config.margin, config.marginSet, width).margin;
  const std::size_t target = FindTarget(candidates, best, margin);

  // The claims the choice rests on: where misses stop, the window that made the best, and
  // the first two periods at the target that may be installed.
  const std::size_t n = candidates.size();
  const auto claim = [&](std::size_t k) {
    if (k < n && LooksClean(candidates[k]) && !ClaimProven(candidates[k], config.adaptive) &&
        !Contains(plan.boundary, k)) {
      plan.boundary.push_back(k);
    }
  };
  if (first_clean) {
    for (std::size_t k = *first_clean; k <= *first_clean + 2; ++k) claim(k);
  }
  for (std::size_t k = WindowFrom(best); k <= WindowTo(best, n); ++k) claim(k);
  std::size_t installable = 0;
  for (std::size_t k = target; k < n && installable < 2; ++k) {
    if (!LooksClean(candidates[k])) continue;
    claim(k);
    ++installable;
  }
  // A miss found low moves the boundary and the best up: the shortest claims go first.
  std::sort(plan.boundary.begin(), plan.boundary.end());
  plan.leaders = Leaders(candidates, smoothed, *measured_best);
  const bool contest = plan.leaders.size() > 1;

  const std::size_t per_round = config.adaptive.visitsPerRound;
  const std::size_t boundary_share = contest ? std::max<std::size_t>(per_round / 2, 1) : per_round;
  for (std::size_t k : plan.boundary) {
    if (plan.visits.size() >= boundary_share) break;
    plan.visits.push_back(k);
  }
  if (contest) {
    for (std::size_t leader : plan.leaders) {
      if (plan.visits.size() >= per_round) break;
      if (const auto pick = LeastWoken(candidates, leader, plan.visits)) {
        plan.visits.push_back(*pick);
      }
    }
  }
  // Room the leaders left goes to the remaining claims.
  for (std::size_t k : plan.boundary) {
    if (plan.visits.size() >= per_round) break;
    if (!Contains(plan.visits, k)) plan.visits.push_back(k);
  }

  for (std::size_t k = 0; k < n; ++k) {
    if (!candidates[k].HasData() || Contains(plan.boundary, k)) continue;
    const bool near_leader = std::any_of(plan.leaders.begin(), plan.leaders.end(),
                                         [&](std::size_t l) { return k + 2 >= l && k <= l + 2; });
    if (!near_leader) plan.out.push_back(k);
  }
  return plan;
}
