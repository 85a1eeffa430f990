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
// mean + stdev, patterns averaged); 0 for a candidate without data.
double ScoreSpread(const Candidate& candidate);

struct RoundPlan {
  // Periods that claim never to miss a tick on fewer wakes than the claim needs, at or
  // below the target's next two: the best smoothed score first.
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
