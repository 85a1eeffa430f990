// How well each fidelity chooses, and what it costs, on simulated machines whose true
// curve is known: for every kind of machine and seed, one run per fidelity on its own
// machine, the selected period's true score against the ideal selection's, and the
// virtual time the run slept. Prints one table.
//
//   veltrane_fidelity_table [seeds per kind, default 40] [kind name]
//
// A period's true score and miss rate are the wake model's own, worked out rather than
// sampled; the ideal selection applies the engine's rules to them.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/feed.h"
#include "measure/benchmark.h"
#include "measure/fidelity.h"
#include "measure/sweep_rules.h"
#include "platform/sim/sim_machine.h"

namespace {

using platform::WakeModel;

constexpr std::uint32_t kCountsPerMs = 10000;
// The default grid of a sim machine, whose finest period is 0.5 ms.
constexpr std::uint32_t kGridFrom = 5000, kGridTo = 6000, kGridStep = 10;
constexpr double kWithin = 1.05;

struct Kind {
  const char* name;
  // The wake model of a seed (a moving band differs from run to run).
  std::function<WakeModel(std::uint64_t seed)> model;
  // Another process holding a coarser period than the answer, part of the time.
  std::uint32_t held = 0, heldOnMs = 0, heldOffMs = 0;
};

WakeModel Band(std::uint32_t start, std::uint32_t end, double below, double above,
               std::uint32_t latencyMax = 60) {
  WakeModel m;
  m.band_start = start;
  m.band_end = end;
  m.miss_below = below;
  m.miss_above = above;
  m.latency_min = 20;
  m.latency_max = latencyMax;
  return m;
}

std::vector<Kind> Kinds() {
  return {
      {"steep edge", [](std::uint64_t) { return Band(5150, 5200, 0.30, 0); }},
      {"gentle edge", [](std::uint64_t) { return Band(5050, 5450, 0.30, 0); }},
      {"faint misses",
       [](std::uint64_t) {
         WakeModel m = Band(5100, 5350, 0.05, 0.01);
         m.clean_from = 5350;  // 5 % falling to 1 %, then none
         return m;
       }},
      {"long faint tail",
       [](std::uint64_t) {
         WakeModel m = Band(5100, 5400, 0.02, 0.005);
         m.clean_from = 5400;  // 2 % falling to 0.5 %, then none
         return m;
       }},
      {"heavy jitter", [](std::uint64_t) { return Band(5150, 5200, 0.30, 0, 2000); }},
      {"part-time holder", [](std::uint64_t) { return Band(5150, 5200, 0.30, 0); }, 5600, 3000,
       5000},
      {"moving band",
       [](std::uint64_t seed) {
         const auto start = static_cast<std::uint32_t>(5060 + seed * 37 % 140);
         return Band(start, start + 60, 0.30, 0);
       }},
  };
}

// The machine of `seed`; its wakes drawn from `noise`.
void Prepare(platform::SimMachine& machine, const Kind& kind, std::uint64_t seed,
             std::uint64_t noise, bool held) {
  machine.timer.SetWakeModel(kind.model(seed));
  machine.timer.Seed(noise);
  if (held && kind.held != 0) machine.timer.HoldElsewhere(kind.held, kind.heldOnMs, kind.heldOffMs);
}

struct Truth {
  std::map<std::uint32_t, double> score;  // by period
  double idealScore = 0;
  std::uint32_t ideal = 0;
};

// The model's own score at `period`, worked out rather than sampled. Both patterns time a
// Sleep(1) that starts a latency L0 after a tick: it wakes k = ceil((L0 + 1 ms) / period)
// ticks on, one more at the miss rate, and a latency L1 after that; L0 and L1 are uniform
// whole counts. The score is that overshoot's mean plus its deviation.
double TrueScore(const WakeModel& model, std::uint32_t period) {
  const double latencies = model.latency_max - model.latency_min + 1;
  double ticks_mean = 0, ticks_square = 0;  // of k period - L0, counts
  for (std::uint32_t l0 = model.latency_min; l0 <= model.latency_max; ++l0) {
    const double y = static_cast<double>((l0 + kCountsPerMs + period - 1) / period * period) - l0;
    ticks_mean += y / latencies;
    ticks_square += y * y / latencies;
  }
  const double rate = model.MissRate(period);
  const double mean = ticks_mean + (model.latency_min + model.latency_max) / 2.0 + rate * period;
  const double variance = ticks_square - ticks_mean * ticks_mean +
                          (latencies * latencies - 1) / 12 +
                          static_cast<double>(period) * period * rate * (1 - rate);
  return (mean + std::sqrt(variance)) / kCountsPerMs - 1;
}

// The ideal selection applies the engine's rules to the true scores and the true miss
// rates: the best smoothed period, the margin from the band where misses really stop,
// and the lowest true score at or above the target.
Truth MeasureTruth(const Kind& kind, std::uint64_t seed) {
  const WakeModel model = kind.model(seed);
  std::vector<Candidate> candidates;
  for (std::uint32_t period = kGridFrom; period <= kGridTo; period += kGridStep) {
    Candidate c = NewCandidate(period);
    c.loopSamples = c.idleSamples = {0, 0};  // stands for data, never read
    c.score = TrueScore(model, period);
    candidates.push_back(c);
  }
  const auto misses = [&](std::size_t k) { return model.MissRate(candidates[k].requested) > 0; };
  std::optional<std::size_t> first, last;
  for (std::size_t k = 0; k + 2 < candidates.size() && !first; ++k) {
    if (!misses(k) && !misses(k + 1) && !misses(k + 2)) first = k;
  }
  for (std::size_t k = first.value_or(0); k-- > 0 && !last;) {
    if (misses(k)) last = k;
  }
  Truth truth;
  for (const Candidate& c : candidates) truth.score[c.requested] = c.score;
  const std::size_t best = *FindBestMeasured(SmoothScores(candidates));
  const std::uint32_t margin =
      ChooseMargin(0, false, TransitionWidth(candidates, first, last)).margin;
  truth.idealScore = 1e9;
  for (std::size_t k = FindTarget(candidates, best, margin); k < candidates.size(); ++k) {
    if (candidates[k].score < truth.idealScore) {
      truth.idealScore = candidates[k].score;
      truth.ideal = candidates[k].requested;
    }
  }
  return truth;
}

struct Tally {
  int runs = 0, within = 0, missing = 0, failed = 0, overBudget = 0;
  double sleptSum = 0, sleptMax = 0;
};

struct Run {
  std::uint32_t selected = 0;
  double slept = 0;  // virtual seconds
};

Run RunOnce(const Kind& kind, std::uint64_t seed, Fidelity fidelity) {
  platform::SimMachine machine;
  platform::ScopedSystem guard(machine.system());
  Prepare(machine, kind, seed, seed, true);
  const std::int64_t start = machine.clock.PerformanceCounter();
  const BenchmarkResult result = RunSweep(SweepConfigFor(fidelity));
  Run run;
  run.selected = result.selected;
  run.slept = static_cast<double>(machine.clock.PerformanceCounter() - start) /
              platform::SimClock::kFrequency;
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  const int seeds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;
  // VELTRANE_TABLE_DETAIL=1 prints every run's selection beside the ideal one.
  const char* detail_env = std::getenv("VELTRANE_TABLE_DETAIL");
  const bool detail = detail_env != nullptr && detail_env[0] == '1';
  const Fidelity kFidelities[] = {Fidelity::Low, Fidelity::Medium, Fidelity::High,
                                  Fidelity::Adaptive};
  std::printf(
      "%d seeds per kind; within 5 %% = selected period's true score <= 1.05 x the "
      "ideal selection's;\nmissed-tick picks = selected a period whose wakes miss ticks; "
      "sleep = virtual seconds per run (mean / max).\n\n",
      seeds);
  std::printf("%-17s %-9s %9s %8s %7s %13s %12s\n", "machine", "fidelity", "within 5%", "missed",
              "failed", "sleep mean s", "sleep max s");
  for (const Kind& kind : Kinds()) {
    if (argc > 2 && std::string(argv[2]) != kind.name) continue;
    std::map<Fidelity, Tally> tallies;
    std::map<std::uint64_t, Truth> truths;
    for (int s = 1; s <= seeds; ++s) {
      const auto seed = static_cast<std::uint64_t>(s);
      // One truth per machine unless the band moves with the seed.
      const std::uint64_t truth_key = std::string(kind.name) == "moving band" ? seed : 0;
      if (truths.count(truth_key) == 0) truths[truth_key] = MeasureTruth(kind, truth_key);
      const Truth& truth = truths[truth_key];
      const WakeModel model = kind.model(seed);
      double medium_slept = 0;
      for (Fidelity f : kFidelities) {
        const Run run = RunOnce(kind, seed, f);
        Tally& t = tallies[f];
        ++t.runs;
        t.sleptSum += run.slept;
        t.sleptMax = std::max(t.sleptMax, run.slept);
        if (f == Fidelity::Medium) medium_slept = run.slept;
        if (f == Fidelity::Adaptive && run.slept > medium_slept) ++t.overBudget;
        if (run.selected == 0 || truth.score.count(run.selected) == 0) {
          ++t.failed;
          continue;
        }
        if (detail) {
          std::printf("  %s seed %d %ls: selected %u (true %.4f), ideal %u (%.4f)\n", kind.name, s,
                      FidelityName(f), run.selected, truth.score.at(run.selected), truth.ideal,
                      truth.idealScore);
        }
        if (truth.score.at(run.selected) <= kWithin * truth.idealScore) ++t.within;
        if (model.MissRate(run.selected) > 0) ++t.missing;
      }
    }
    for (Fidelity f : kFidelities) {
      const Tally& t = tallies[f];
      std::printf("%-17s %-9ls %8.1f%% %8d %7d %13.1f %12.1f\n", kind.name, FidelityName(f),
                  100.0 * t.within / t.runs, t.missing, t.failed, t.sleptSum / t.runs, t.sleptMax);
    }
    std::printf("%-17s Adaptive slept longer than Medium in %d of %d runs\n", "",
                tallies[Fidelity::Adaptive].overBudget, seeds);
  }
  return 0;
}
