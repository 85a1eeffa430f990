// Whole runs on simulated machines whose right answer follows from the wake model:
//  - clean (wakes 2-6 us after a tick, never a miss): two ticks always suffice from
//    0.503 ms, so the smoothed best is 0.505 ms (its window of five is the first free of
//    three-tick wakes), the band is one step wide, the margin the 0.005 ms minimum, and
//    the selection 0.510 ms (0.511 ms scores 10 % worse, beyond the 3 % preference);
//  - noisy (misses fade out from 20 % at 0.500 ms to none at 0.550 ms): the selection
//    never misses a tick and sits one margin above the best, just past the band;
//  - another process holding 0.508 ms part of the time: the clean answer, 0.510 ms,
//    with the masked and dropped samples reported; holding it for the whole run, only
//    periods up to 0.508 ms can be measured and 0.505 ms is selected.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "measure/benchmark.h"
#include "measure/csv_text.h"
#include "measure/fidelity.h"
#include "measure/sweep_grid.h"
#include "measure_fixture.h"

namespace {

using platform::WakeModel;

class SweepTest : public MeasureTest {
 protected:
  BenchmarkResult Run(Fidelity fidelity = Fidelity::Low) {
    const BenchmarkResult r = RunSweep(SweepConfigFor(fidelity));
    EXPECT_FALSE(machine_.timer.OwnRequest().has_value()) << "a request was left behind";
    EXPECT_EQ(machine_.timer.ReleasesWithoutRequest(), 0u);
    return r;
  }
  std::string RunCsv(const BenchmarkResult& r) {
    return machine_.files.ReadAll(r.csvPath).value_or(std::string{});
  }
};

TEST_F(SweepTest, CleanMachineSelectsTheFirstPeriodAMarginAboveTheBest) {
  for (std::uint64_t seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE(seed);
    machine_.timer.Seed(seed);
    const BenchmarkResult r = Run(seed % 4 == 0 ? Fidelity::Medium : Fidelity::Low);
    EXPECT_TRUE(r.error.empty()) << support::ToUtf8(r.error);
    EXPECT_EQ(r.bestMeasured, 5050u);
    EXPECT_EQ(r.firstClean, 5030u);
    EXPECT_EQ(r.selected, 5100u);
    EXPECT_EQ(r.margin, 50u);
    EXPECT_FALSE(r.optimumAtEdge);
    EXPECT_GT(r.baseline.median, 1.0);  // the 15.6 ms default clock
    EXPECT_NEAR(r.loopStats.median, 0.02, 0.006);
  }
  EXPECT_TRUE(LogHas(L"Safety margin: +0.0050 ms (minimum) -> target 0.5100 ms"));
  EXPECT_TRUE(LogHas(L"(last misses at 0.5020 ms; transition 0.0010 ms wide)"));
}

TEST_F(SweepTest, HighFidelityRunMatchesAndStaysCheap) {
  machine_.timer.Seed(42);
  const BenchmarkResult r = Run(Fidelity::High);
  EXPECT_EQ(r.selected, 5100u);
  EXPECT_EQ(r.loopStats.count, 1500u);
  EXPECT_EQ(r.idleStats.count, 750u);
  // Every sample of the run was reported: baseline, 3 passes of 101 x 225, 6 x 2250.
  EXPECT_EQ(feed_.samples.size(), 40u + 3 * 101 * 225 + 6 * (1500 + 750));
}

TEST_F(SweepTest, NoisyMachineSelectsAPeriodThatNeverMisses) {
  const WakeModel model = WakeModel::NoisyWideBand();
  machine_.timer.SetWakeModel(model);
  for (std::uint64_t seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    machine_.timer.Seed(seed);
    const BenchmarkResult r = Run(Fidelity::High);
    EXPECT_TRUE(r.error.empty()) << support::ToUtf8(r.error);
    EXPECT_EQ(model.MissRate(r.selected), 0.0) << r.selected;
    EXPECT_GE(r.bestMeasured, 5460u);
    EXPECT_LE(r.bestMeasured, 5560u);
    EXPECT_GE(r.selected, r.bestMeasured + 50);
    EXPECT_LE(r.selected, 5650u);
    EXPECT_GE(r.firstClean, 5400u);
    // The first run holds its own selection, and the item names that selection's margin
    // (0.5580 - 0.5520 ms), not the sweep's 0.0050 ms target margin.
    if (seed == 1) {
      EXPECT_EQ(feed_.item_texts.back(),
                L"0.5580 ms is the fastest verified resolution on this machine (best measured "
                L"0.5520 ms + 0.0060 ms margin).");
    }
  }
}

TEST_F(SweepTest, PartTimeInterfererStillGivesTheCleanAnswer) {
  for (std::uint64_t seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    machine_.timer.Seed(seed);
    machine_.timer.HoldElsewhere(5080, 700, 1300);
    const BenchmarkResult r = Run(Fidelity::High);
    EXPECT_TRUE(r.error.empty()) << support::ToUtf8(r.error);
    EXPECT_EQ(r.bestMeasured, 5050u);
    EXPECT_EQ(r.selected, 5100u);
  }
  EXPECT_TRUE(LogHas(L"sample(s) were discarded because another process changed the clock"));
  EXPECT_TRUE(LogHas(L"pass(es) skipped)"));
}

TEST_F(SweepTest, WholeRunInterfererLimitsTheChoiceToWhatCanBeMeasured) {
  machine_.timer.HoldElsewhere(5080);
  const BenchmarkResult r = Run(Fidelity::High);
  // Nothing measurable lies a margin above the best: the coarsest measured period stands
  // in, never the best itself.
  EXPECT_EQ(r.selected, 5080u);
  EXPECT_EQ(r.bestMeasured, 5050u);
  EXPECT_TRUE(LogHas(L"WARNING: some process already holds 0.5080 ms, inside the sweep range."));
  EXPECT_TRUE(LogHas(L"WARNING: 92 candidate(s) could not be measured"));
  EXPECT_TRUE(LogHas(L"    0.5090       -  skipped: another process held 0.5080 ms"));
  EXPECT_NE(RunCsv(r).find("sweep,6000,0,0.6000,0,"), std::string::npos);
  EXPECT_NE(RunCsv(r).find(",5080\r\n"), std::string::npos);
}

TEST_F(SweepTest, RoundingKernelLeavesGapsAndAWideBand) {
  // Only multiples of 0.01 ms can be held. 0.51 ms is the best; the first period whose
  // measured neighbours exist is the last, 0.60 ms, and the last miss is 0.50 ms, so
  // the band is 0.1 ms wide: the margin is capped at 0.03 ms and 0.54 ms is selected.
  machine_.timer.RoundRequestsUp(100);
  const BenchmarkResult r = Run(Fidelity::Low);
  EXPECT_EQ(r.bestMeasured, 5100u);
  EXPECT_EQ(r.firstClean, 6000u);
  EXPECT_EQ(r.selected, 5400u);
  EXPECT_TRUE(LogHas(L"Safety margin: +0.0300 ms (= transition width) -> target 0.5400 ms"));
  EXPECT_TRUE(LogHas(L"WARNING: the transition band is unusually wide"));
  EXPECT_TRUE(LogHas(L"    0.5010       -  skipped\r\n"));
}

TEST_F(SweepTest, KernelThatIgnoresRequestsLikeWine) {
  machine_.timer.SetRange(156250, 10000, 10000);
  machine_.timer.IgnoreRequests(true);
  const BenchmarkResult r = Run(Fidelity::Low);
  EXPECT_TRUE(r.error.empty()) << support::ToUtf8(r.error);
  EXPECT_EQ(r.selected, 10000u);
  EXPECT_EQ(r.timerToSet, 10000u);
  EXPECT_TRUE(LogHas(L"    1.0010       -  skipped: another process held 1.0000 ms"));
  EXPECT_TRUE(LogHas(L"<- SELECTED"));
}

// Verification judges by the stricter 0.2 % late limit: a finalist late more often than
// that but within the sweep's 0.5 % is written to the run file as not clean.
TEST_F(SweepTest, AFinalistLateBetweenTheTwoLimitsIsNotCleanInVerification) {
  machine_.timer.SetWakeModel({5000, 5000, 0.0035, 0.0035, 20, 60});
  const BenchmarkResult r = Run(Fidelity::High);
  std::size_t between = 0;
  // The lines are views into the file's text, so the text must outlive the loop.
  const std::string csv = RunCsv(r);
  for (std::string_view line : SplitLines(csv)) {
    const std::vector<std::string_view> f = SplitFields(line);
    if (f.size() != 30 || f[0] != "verify") continue;
    // Loop late share at 12 and its verdict at 14; the idle pattern's at 23 and 25.
    for (const auto& [late, clean] : {std::pair{12, 14}, std::pair{23, 25}}) {
      const double share = std::stod(std::string(f[late]));
      if (share <= 0.2 || share > 0.5) continue;
      ++between;
      EXPECT_EQ(f[clean], "0") << line;
    }
  }
  EXPECT_GT(between, 0u);
}

TEST_F(SweepTest, EveryCandidateMaskedEndsWithEvidenceOnDisk) {
  machine_.timer.HoldElsewhere(4000);
  machine_.timer.SetRange(156250, 4000, 156250);
  SweepConfig config = SweepConfigFor(Fidelity::Low);
  config.sweepFrom = 5000;
  const BenchmarkResult r = RunSweep(config);
  EXPECT_EQ(r.selected, 0u);
  EXPECT_EQ(r.error,
            L"No candidate could be measured (another process held the clock for the whole "
            L"run). Close it, or stop the Veltrane service, and re-run.");
  EXPECT_FALSE(RunCsv(r).empty());
  EXPECT_FALSE(machine_.timer.OwnRequest().has_value());
}

TEST_F(SweepTest, FailuresAndCancellationsEndTheRunCleanly) {
  struct Case {
    const char* name;
    std::function<void(platform::SimMachine&, MeasureFeed&)> arrange;
    const wchar_t* error;
    bool csv_written;
  };
  const Case kCases[] = {
      {"range query fails",
       [](platform::SimMachine& m, MeasureFeed&) {
         m.timer.FailNext(platform::TimerOp::kQuery, {});
       },
       L"NtQueryTimerResolution failed.", false},
      {"cancelled in the baseline",
       [](platform::SimMachine&, MeasureFeed& feed) {
         feed.cancel_when = [](const MeasureFeed& f) { return f.samples.size() >= 10; };
       },
       L"Cancelled.", false},
      {"cancelled in the sweep",
       [](platform::SimMachine&, MeasureFeed& feed) {
         feed.cancel_when = [](const MeasureFeed& f) { return f.samples.size() >= 500; };
       },
       L"Cancelled.", false},
      {"cancelled in verification",
       [](platform::SimMachine&, MeasureFeed& feed) {
         feed.cancel_when = [](const MeasureFeed& f) { return !f.verifies.empty(); };
       },
       L"Cancelled.", false},
      // The first report, then one per measurement: the last one starts after all but it.
      {"cancelled during the last verification measurement",
       [](platform::SimMachine&, MeasureFeed& feed) {
         feed.cancel_when = [started = std::size_t{0}](const MeasureFeed& f) mutable {
           if (f.verifies.size() < std::size_t{kVerifyRounds} * kMaxFinalists) return false;
           if (started == 0) started = f.samples.size();
           return f.samples.size() > started;
         };
       },
       L"Cancelled.", false},
      // Every round was measured, so the run is saved; it still chose nothing for the user.
      {"cancelled after the last verification round",
       [](platform::SimMachine&, MeasureFeed& feed) {
         feed.cancel_when = [](const MeasureFeed& f) {
           return !f.verifies.empty() &&
                  f.verifies.size() == 1 + std::size_t{kVerifyRounds} * f.verifies.back().size();
         };
       },
       L"Cancelled.", true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    feed_.samples.clear();
    feed_.verifies.clear();
    feed_.cancel_when = nullptr;
    c.arrange(machine_, feed_);
    const BenchmarkResult r = Run();
    EXPECT_EQ(r.selected, 0u);
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(RunFiles().empty(), !c.csv_written);
    // No flow may name a file that was never written.
    EXPECT_EQ(r.csvPath.empty(), !c.csv_written);
    EXPECT_EQ(machine_.files.Exists(L"C:\\ProgramData\\Veltrane\\aggregate-master.csv"),
              c.csv_written);
  }
}

TEST_F(SweepTest, ASetThatFailsOnceIsCountedAsASkippedPass) {
  machine_.timer.FailNext(platform::TimerOp::kSet, support::ErrorCode::kFailed);
  SweepConfig config = SweepConfigFor(Fidelity::Low);
  config.passes = 2;
  const BenchmarkResult r = RunSweep(config);
  EXPECT_EQ(r.selected, 5100u);
  EXPECT_TRUE(LogHas(L"    0.5000"));
  EXPECT_TRUE(LogHas(L" (1 pass(es) skipped)"));
}

TEST_F(SweepTest, RunsAreFoldedAndTheAggregateDecidesFromTheSecondRun) {
  const BenchmarkResult first = Run();
  EXPECT_FALSE(first.aggregateUsed);
  EXPECT_EQ(first.timerToSet, first.selected);
  machine_.clock.Advance(2000);  // a new second: a new run file
  const BenchmarkResult second = Run();
  EXPECT_TRUE(second.aggregateUsed);
  EXPECT_NE(second.timerToSet, 0u);
  EXPECT_EQ(RunFiles().size(), 2u);
  const std::string history =
      machine_.files.ReadAll(L"C:\\ProgramData\\Veltrane\\tune-history.csv").value_or("");
  EXPECT_NE(history.find(",Timer,winner 0.5100 ms  score "), std::string::npos);
  EXPECT_NE(history.find(" 101 intervals\n"), std::string::npos);
  EXPECT_NE(history.find("lowest aggregate score across 2 runs\n"), std::string::npos);
}

TEST_F(SweepTest, FeedSeesTheRunInOrder) {
  Run();
  ASSERT_GE(feed_.systems.size(), 2u);
  EXPECT_TRUE(feed_.systems[0].priority.empty());
  EXPECT_EQ(feed_.systems[1].priority, L"realtime");
  EXPECT_EQ(feed_.statuses.front(), L"SWEEP");
  EXPECT_EQ(feed_.items.front(), L"Why timer resolution matters");
  EXPECT_EQ(feed_.items.back(), L"Winner chosen");
  // Set-up, one pass start, 101 candidates, and the merge.
  ASSERT_EQ(feed_.sweeps.size(), 1u + 1 + 101 + 1);
  EXPECT_EQ(feed_.sweeps[1].pass, 1);
  EXPECT_EQ(feed_.sweeps[2].position, 1);
  EXPECT_EQ(feed_.sweep_active[2], 0);
  const gui::SweepView& merged = feed_.sweeps.back();
  EXPECT_EQ(merged.pass, 0);
  EXPECT_EQ(merged.smoothed.size(), 101u);
  EXPECT_EQ(merged.bestIndex, 5);
  EXPECT_EQ(merged.targetIndex, 10);
  EXPECT_EQ(merged.margin, 50);
  EXPECT_EQ(feed_.verifies.size(), 1u + 10 * 6);
  for (std::size_t i = 1; i < feed_.progress.size(); ++i) {
    EXPECT_GE(feed_.progress[i], feed_.progress[i - 1]);
  }
}

}  // namespace
