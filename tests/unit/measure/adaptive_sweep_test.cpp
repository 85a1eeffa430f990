// Whole adaptive runs on random wake models: whatever the machine, the run sleeps no
// longer than its estimate nor than Medium on the same machine, leaves no timer request behind,
// keeps the progress bar moving forward, and writes a run CSV whose rows the aggregate folds with
// their own sample counts as weights.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include "measure/aggregate.h"
#include "measure/benchmark.h"
#include "measure/fidelity.h"
#include "measure/run_row.h"
#include "measure_fixture.h"

namespace {

using platform::WakeModel;

class AdaptiveSweepTest : public MeasureTest {};

WakeModel RandomModel(std::mt19937& random) {
  auto pick = [&](std::uint32_t lo, std::uint32_t hi) {
    return std::uniform_int_distribution<std::uint32_t>(lo, hi)(random);
  };
  WakeModel m;
  m.band_start = pick(5000, 5400);
  m.band_end = m.band_start + pick(1, 300);
  m.miss_below = pick(0, 40) / 100.0;
  m.miss_above = pick(0, 5) / 100.0;
  m.clean_from = pick(0, 1) == 1 ? m.band_end : 0;
  m.latency_min = 20;
  m.latency_max = pick(40, 1500);
  return m;
}

// Virtual seconds a whole run of `fidelity` sleeps on a fresh machine of `model`.
double SleptBy(Fidelity fidelity, const WakeModel& model, std::uint64_t seed, bool held) {
  platform::SimMachine machine;
  platform::ScopedSystem guard(machine.system());
  machine.timer.SetWakeModel(model);
  machine.timer.Seed(seed);
  if (held) machine.timer.HoldElsewhere(5600, 3000, 5000);
  const std::int64_t start = machine.clock.PerformanceCounter();
  (void)RunSweep(SweepConfigFor(fidelity));
  return static_cast<double>(machine.clock.PerformanceCounter() - start) /
         platform::SimClock::kFrequency;
}

TEST(AdaptiveSweepPropertyTest, EndsWithinItsBudgetAndLeavesAFoldedRun) {
  const double estimate = FidelityPlanFor(Fidelity::Adaptive).estimatedSeconds;
  std::mt19937 random(20261213);
  for (int run = 0; run < 6; ++run) {
    SCOPED_TRACE(run);
    platform::SimMachine machine;
    platform::ScopedSystem guard(machine.system());
    MeasureFeed feed;
    BindThreadFeed(&feed);
    const WakeModel model = RandomModel(random);
    const bool held = run % 3 == 2;
    machine.timer.SetWakeModel(model);
    machine.timer.Seed(static_cast<std::uint64_t>(run) + 1);
    if (held) machine.timer.HoldElsewhere(5600, 3000, 5000);

    const std::int64_t start = machine.clock.PerformanceCounter();
    const BenchmarkResult r = RunSweep(SweepConfigFor(Fidelity::Adaptive));
    const double slept = static_cast<double>(machine.clock.PerformanceCounter() - start) /
                         platform::SimClock::kFrequency;
    UnbindThreadFeed();

    EXPECT_TRUE(r.error.empty()) << support::ToUtf8(r.error);
    EXPECT_NE(r.selected, 0u);
    EXPECT_LE(slept, estimate);
    // Masked visits make a fixed plan cheaper: never more than Medium on the same machine.
    if (held)
      EXPECT_LE(slept, SleptBy(Fidelity::Medium, model, static_cast<std::uint64_t>(run) + 1, true));
    EXPECT_FALSE(machine.timer.OwnRequest().has_value()) << "a request was left behind";
    EXPECT_EQ(machine.timer.ReleasesWithoutRequest(), 0u);
    for (std::size_t i = 1; i < feed.progress.size(); ++i) {
      ASSERT_LE(feed.progress[i - 1], feed.progress[i] + 1e-12) << "progress went back at " << i;
    }
    ASSERT_FALSE(feed.progress.empty());
    EXPECT_LE(feed.progress.back(), 1.0);

    // Every row of the run file parses; the aggregate holds each period with the
    // samples of its rows, so a period that got more wakes weighs more.
    const std::string csv = machine.files.ReadAll(r.csvPath).value_or(std::string{});
    std::istringstream lines(csv);
    std::string line;
    std::map<std::uint32_t, double> loop_weight;
    std::uint32_t most = 0, least = ~0u;
    int sweep_rows = 0;
    while (std::getline(lines, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.rfind("phase,", 0) == 0) continue;
      const auto row = ParseRunCsvRow(line);
      if (line.rfind("sweep,", 0) == 0) ++sweep_rows;
      if (!row) continue;
      loop_weight[row->requested] += row->loop_n;
      if (line.rfind("sweep,", 0) == 0) {
        most = std::max(most, row->loop_n);
        least = std::min(least, row->loop_n);
      }
    }
    EXPECT_EQ(sweep_rows, 101);
    EXPECT_GT(most, least) << "the rounds gave no candidate more wakes";
    const AggregateView view = LoadAggregateView(L"C:\\ProgramData\\Veltrane");
    ASSERT_EQ(view.points.size(), loop_weight.size());
    for (const AggregatePoint& p : view.points) {
      EXPECT_EQ(p.runs, 1u);
      EXPECT_DOUBLE_EQ(p.loop_w, loop_weight[p.requested]) << p.requested;
    }
  }
}

TEST_F(AdaptiveSweepTest, CleanMachineGivesTheSameAnswerAsTheFixedPlans) {
  // The clean model of the sweep tests: 0.510 ms, one minimum margin above 0.505 ms.
  for (std::uint64_t seed = 1; seed <= 3; ++seed) {
    SCOPED_TRACE(seed);
    machine_.timer.Seed(seed);
    const BenchmarkResult r = RunSweep(SweepConfigFor(Fidelity::Adaptive));
    EXPECT_EQ(r.selected, 5100u);
    EXPECT_EQ(r.bestMeasured, 5050u);
  }
  EXPECT_TRUE(LogHas(L"Sweep results, first pass and "));
  EXPECT_TRUE(LogHas(L"Adaptive rounds: "));
  EXPECT_NE(std::find(feed_.statuses.begin(), feed_.statuses.end(), L"VERIFICATION"),
            feed_.statuses.end());
}

}  // namespace
