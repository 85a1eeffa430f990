// The decisions of the adaptive rounds on hand-made candidates. The grid is 0.500 to
// 0.511 ms; candidates 0-3 missed 3 ticks in 12 back-to-back wakes and 2 in 6 after idle
// (score about 0.40 ms), 4-11 wake 0.010 + 0.002 (k - 4) ms late with a small alternating
// jitter. So 4 is the first period that never misses, the band is one step wide, the
// margin the 0.005 ms minimum, the best smoothed period 6 (its window 4-8 is the first
// free of misses) and the target 11 (the margin points past the grid's end, so the
// coarsest measured period stands in). A period with no miss seen on n wakes has a spread
// of at least half a tick times sqrt(3 / n): 0.103 ms after the first pass, 0.025 ms at
// 300 wakes, so after the first pass every clean period still overlaps the best.
#include "measure/adaptive_rounds.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "measure/fidelity.h"
#include "measure/sample_stats.h"
#include "measure/sweep_rules.h"

namespace {

constexpr std::uint32_t kFirstPass = 12;

std::vector<double> Wakes(std::size_t n, double late, double jitter, std::size_t misses = 0) {
  std::vector<double> samples;
  for (std::size_t i = 0; i < n; ++i) samples.push_back(late + (i % 2 == 0 ? -jitter : jitter));
  for (std::size_t i = 0; i < misses; ++i) samples[3 * i + 1] += 0.5;  // one tick more
  return samples;
}

struct Shape {
  std::size_t loop = kFirstPass, idle = kFirstPass / 2;
  double jitter = 0.0005;
  std::size_t loopMisses = 0;
  std::size_t idleMisses = 0;
};

std::vector<Candidate> Grid(const std::vector<std::pair<std::size_t, Shape>>& changes) {
  std::vector<Candidate> grid;
  for (std::size_t k = 0; k < 12; ++k) {
    Shape shape;
    if (k < 4) shape = {kFirstPass, kFirstPass / 2, 0.0005, 3, 2};
    for (const auto& [index, changed] : changes) {
      if (index == k) shape = changed;
    }
    Candidate c = NewCandidate(5000 + 10 * static_cast<std::uint32_t>(k));
    c.actual = c.requested;
    const double late = k < 4 ? 0.01 : 0.01 + 0.002 * static_cast<double>(k - 4);
    c.loopSamples = Wakes(shape.loop, late, shape.jitter, shape.loopMisses);
    c.idleSamples = Wakes(shape.idle, late, shape.jitter, shape.idleMisses);
    Rescore(c, 0.5, kFirstPass);
    grid.push_back(c);
  }
  return grid;
}

SweepConfig Rules() {
  SweepConfig config = SweepConfigFor(Fidelity::Adaptive);
  config.adaptive.visitsPerRound = 4;
  config.adaptive.boundaryWakes = 300;
  return config;
}

using List = std::vector<std::size_t>;

TEST(PlanRoundTest, Decisions) {
  // Enough wakes for the claim; a jitter of 0.02 ms.
  const Shape settled{200, 100, 0.02};
  const Shape tight{200, 100, 0.0005};
  // A claim woken half as often: still open.
  const Shape half{100, 50, 0.02};
  const Shape missing{kFirstPass, kFirstPass / 2, 0.0005, 3, 2};
  struct Case {
    const char* name;
    std::vector<std::pair<std::size_t, Shape>> changes;
    List boundary, leaders, visits, out;
  };
  std::vector<std::pair<std::size_t, Shape>> all_settled;
  for (std::size_t k = 4; k < 12; ++k) all_settled.push_back({k, settled});
  std::vector<std::pair<std::size_t, Shape>> contest = all_settled;
  contest[4] = {8, half};
  const Case kCases[] = {
      {"after the first pass: the first clean three, the best's window and the target",
       {},
       {4, 5, 6, 7, 8, 11},
       {6, 7, 8, 9, 10, 11, 5, 4},
       {4, 5, 6, 7},
       {0, 1}},
      {"claims with 300 wakes ask no more, and 4 leaves the lead",
       {{4, tight}, {5, tight}},
       {6, 7, 8, 11},
       {6, 7, 8, 9, 10, 11, 5},
       {6, 7, 8, 9},
       {0, 1, 2}},
      {"misses found at the lowest claim move the boundary and the best up one",
       {{4, missing}},
       {5, 6, 7, 8, 9, 11},
       {7, 8, 9, 10, 11, 6, 5},
       {5, 6, 7, 8},
       {0, 1, 2}},
      {"one open claim, then the leaders' least-woken",
       contest,
       {8},
       {6, 7, 8, 9, 10, 11},
       {8, 4, 5, 6},
       {0, 1, 2, 3}},
      {"every claim settled: only the leaders' windows get wakes",
       all_settled,
       {},
       {6, 7, 8, 9, 10, 11},
       {4, 5, 6, 7},
       {0, 1, 2, 3}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const RoundPlan plan = PlanRound(Grid(c.changes), Rules());
    EXPECT_EQ(plan.boundary, c.boundary);
    EXPECT_EQ(plan.leaders, c.leaders);
    EXPECT_EQ(plan.visits, c.visits);
    EXPECT_EQ(plan.out, c.out);
  }
}

// A faint tail: 0-5 missed one tick in 300 wakes, each at 0.010 + 0.001 k ms, so they
// score lowest (about 0.03 ms) and still pass the sweep's clean rule (0.5 % late); 6-11 miss
// none in 300 wakes at `clean` + 0.001 (k - 6) ms. The best smoothed period is 0.
std::vector<Candidate> FaintTail(double clean) {
  std::vector<Candidate> grid;
  for (std::size_t k = 0; k < 12; ++k) {
    Candidate c = NewCandidate(5000 + 10 * static_cast<std::uint32_t>(k));
    c.actual = c.requested;
    const double late =
        k < 6 ? 0.010 + 0.001 * static_cast<double>(k) : clean + 0.001 * static_cast<double>(k - 6);
    c.loopSamples = Wakes(200, late, 0.0005, k < 6 ? 1 : 0);
    c.idleSamples = Wakes(100, late, 0.0005);
    Rescore(c, 0.5, kFirstPass);
    grid.push_back(c);
  }
  return grid;
}

TEST(BoundaryDecisionTest, FaintTail) {
  const AdaptiveRounds rules = Rules().adaptive;
  struct Case {
    const char* name;
    double clean;  // ms late of the clean band
    std::size_t safestBest;
    std::size_t target;
    std::uint32_t margin;
    std::size_t provenTarget;
  };
  const Case kCases[] = {
      // 8's window 6-10 scores 0.037 ms, within reach of 0's 0.011 + 2 x 0.0064.
      {"a clean band within reach wins the best over the faint tail", 0.035, 8, 4, 50, 6},
      {"an unproven target steps no further than the margin", 0.035, 8, 4, 10, 4},
      {"a proven target stays", 0.035, 8, 7, 50, 7},
      // 0.2 ms: the clean band's interval ends far above the tail's.
      {"a clean band clearly worse leaves the best in the tail", 0.2, 0, 3, 50, 6},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::vector<Candidate> grid = FaintTail(c.clean);
    const std::vector<double> smoothed = SmoothScores(grid);
    EXPECT_EQ(FindBestMeasured(smoothed), std::optional<std::size_t>{0});
    EXPECT_EQ(SafestBest(grid, smoothed, 0), c.safestBest);
    EXPECT_EQ(ProvenTarget(grid, c.target, c.margin, rules), c.provenTarget);
  }
}

TEST(PlanRoundTest, ASingleSettledPeriodLeavesNothingOpen) {
  // What a kernel that grants one period gives: every other candidate masked.
  std::vector<Candidate> grid = Grid({{6, {200, 100, 0.0005}}});
  for (std::size_t k = 0; k < grid.size(); ++k) {
    if (k != 6) grid[k] = NewCandidate(grid[k].requested);
  }
  const RoundPlan plan = PlanRound(grid, Rules());
  EXPECT_TRUE(plan.boundary.empty());
  EXPECT_EQ(plan.leaders, List{6});
  EXPECT_TRUE(plan.visits.empty());
  EXPECT_TRUE(plan.out.empty());
}

TEST(PlanRoundTest, NothingMeasuredPlansNothing) {
  std::vector<Candidate> grid = {NewCandidate(5000), NewCandidate(5010)};
  const RoundPlan plan = PlanRound(grid, Rules());
  EXPECT_TRUE(plan.visits.empty());
  EXPECT_TRUE(plan.leaders.empty());
}

TEST(ScoreSpreadTest, ShrinksWithTheRootOfTheWakesAndCoversUnseenMisses) {
  Candidate c = NewCandidate(5000);
  c.loopSamples = Wakes(100, 0.01, 0.02, 1);  // one miss: the measured spread counts
  c.idleSamples = Wakes(100, 0.01, 0.02);
  Rescore(c, 0.5, 12);
  EXPECT_EQ(WakesOf(c), 200u);
  EXPECT_GT(ScoreSpread(c), 0.0);
  EXPECT_LT(ScoreSpread(c), 0.05);
  // No miss in 200 wakes: 0.5 x 0.5 ms x sqrt(3 / 200), above the measured spread.
  c.loopSamples = Wakes(100, 0.01, 0.02);
  Rescore(c, 0.5, 12);
  EXPECT_NEAR(ScoreSpread(c), 0.0306186, 1e-6);
  EXPECT_EQ(ScoreSpread(NewCandidate(5000)), 0.0);
}

}  // namespace
