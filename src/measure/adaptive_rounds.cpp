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

}  // namespace

std::uint32_t WakesOf(const Candidate& c) {
  return static_cast<std::uint32_t>(c.loopSamples.size() + c.idleSamples.size());
}

double ScoreSpread(const Candidate& c) {
  if (!c.HasData()) return 0;
  const double loop = PatternSpread(c.loopStats), idle = PatternSpread(c.idleStats);
  const double measured = 0.5 * std::sqrt(loop * loop + idle * idle);
  if (c.loopStats.lateCount + c.idleStats.lateCount > 0) return measured;
  // No miss seen yet: the misses that n wakes may have missed (a rate up to 3 / n) would
  // add about a tick times the root of that rate to the deviation.
  const double unseen = c.requested / 10000.0 * std::sqrt(3.0 / WakesOf(c));
  return std::max(measured, 0.5 * unseen);
}

RoundPlan PlanRound(std::span<const Candidate> candidates, const SweepConfig& config) {
  RoundPlan plan;
  const std::vector<double> smoothed = SmoothScores(candidates);
  const std::optional<std::size_t> best = FindBestMeasured(smoothed);
  if (!best) return plan;
  // The landmarks the merge will find on what is measured so far.
  const std::optional<std::size_t> first_clean = FindFirstClean(candidates);
  const std::optional<std::size_t> last_miss =
      first_clean ? FindLastMiss(candidates, *first_clean) : std::nullopt;
  const std::uint32_t width = TransitionWidth(candidates, first_clean, last_miss);
  const std::uint32_t margin = ChooseMargin(config.margin, config.marginSet, width).margin;
  const std::size_t target = FindTarget(candidates, *best, margin);

  const std::size_t claims_to = std::min(target + 2, candidates.size() - 1);
  for (std::size_t k = 0; k <= claims_to; ++k) {
    const Candidate& c = candidates[k];
    if (c.HasData() && c.clean && WakesOf(c) < config.adaptive.boundaryWakes) {
      plan.boundary.push_back(k);
    }
  }
  // The claims that look best are checked first: a period that was woken too seldom to
  // show its misses looks better than it is, and would be chosen on that.
  std::stable_sort(plan.boundary.begin(), plan.boundary.end(),
                   [&](std::size_t a, std::size_t b) { return smoothed[a] < smoothed[b]; });
  plan.leaders = Leaders(candidates, smoothed, *best);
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

  for (std::size_t k = 0; k < candidates.size(); ++k) {
    if (!candidates[k].HasData() || Contains(plan.boundary, k)) continue;
    const bool near_leader = std::any_of(plan.leaders.begin(), plan.leaders.end(),
                                         [&](std::size_t l) { return k + 2 >= l && k <= l + 2; });
    if (!near_leader) plan.out.push_back(k);
  }
  return plan;
}
