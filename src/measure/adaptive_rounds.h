// The decisions of the adaptive rounds: after each round, which candidates are still in
// question and which of them get the next visits. Pure functions of the candidates as
// rescored with the sweep rule, so each decision can be shown on a table of candidates.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "measure/benchmark.h"
#include "measure/candidate.h"

// Every wake a candidate was timed at, in both patterns.
std::uint32_t WakesOf(const Candidate& candidate);

// How far a candidate's score may lie from its measured value (one standard error of
// mean + stdev, patterns averaged, or what the uncertain miss rate adds when that is
// more); 0 for a candidate without data.
double ScoreSpread(const Candidate& candidate);

// Clean, no wake late at all, and on at least `boundaryWakes` wakes.
bool ClaimProven(const Candidate& candidate, const AdaptiveRounds& rules);

// The best smoothed period, or when its window saw a late wake, the best of the leaders
// whose windows saw none: while two scores cannot be told apart, the one that never
// misses a tick is the safer choice.
std::size_t SafestBest(std::span<const Candidate> candidates, std::span<const double> smoothed,
                       std::size_t best);

// The target, or when its claim is not proven the first proven period at most `margin`
// above it: a period just past the boundary may miss too seldom to have shown it.
std::size_t ProvenTarget(std::span<const Candidate> candidates, std::size_t target,
                         std::uint32_t margin, const AdaptiveRounds& rules);

struct RoundPlan {
  // Claims of never missing a tick not yet proven where the choice rests on them: the
  // first clean period and the two after it, the best's window, the target and the one
  // after it; the shortest period first.
  std::vector<std::size_t> boundary;
  // Candidates whose smoothed score interval overlaps the best's, best first. A single
  // leader has nothing left to be decided against.
  std::vector<std::size_t> leaders;
  // The visits of the next round in the order they are made: boundary claims first (at
  // most half the round while leaders wait), then for each leader the member of its
  // smoothing window with the fewest wakes. Empty: nothing is left in question.
  std::vector<std::size_t> visits;
  // Candidates that left the race: with data, out of every leader's window and no
  // boundary claim. They get no more wakes unless the landmarks move back to them.
  std::vector<std::size_t> out;
};

RoundPlan PlanRound(std::span<const Candidate> candidates, const SweepConfig& config);
