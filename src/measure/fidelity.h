// How thoroughly each period is measured: the sweep configuration of each fidelity, the
// figures shown for it and the console question that picks one.
#pragma once

#include <cstdint>

#include "app/options.h"
#include "measure/benchmark.h"

inline constexpr int kFidelityCount = 4;

// The counts of a fidelity on the default grid (0 range fields) with an automatic margin.
// Console, window and tests all take their configuration from here.
SweepConfig SweepConfigFor(Fidelity fidelity);

struct FidelityPlan {
  std::uint32_t samples = 0;      // back-to-back samples per candidate per pass
  std::uint32_t passes = 0;       // Adaptive: its first pass, before the rounds
  std::uint32_t verifyCount = 0;  // back-to-back samples per finalist in verification
  double estimatedSeconds = 0;    // for the default grid of 101 candidates, 6 finalists
};

FidelityPlan FidelityPlanFor(Fidelity fidelity);
const wchar_t* FidelityName(Fidelity fidelity);
// Asks Low / Medium / High / Adaptive on an interactive console unless the user already
// chose (--yes, --fidelity, --samples); returns the options with the answer.
Options AskFidelity(const Options& options);
