// What the Sweep and Verification panels show of the published lists: values that ease
// toward each new publication instead of jumping, candidates that fade in as the grid
// fills, finalists' bars that grow in, and a vertical range that follows the largest value.
// The window advances it once per frame; it says whether anything still moves so the
// window draws only then.
#pragma once

#include <cstdint>
#include <vector>

#include "app/feed.h"

namespace gui::charts {

// Per second: rising values keep exp(-8 dt) of their distance, falling ones exp(-4 dt), the
// range exp(-4 dt); a new candidate appears at 3 per second.
inline constexpr double kRiseRate = 8, kFallRate = 4, kRangeRate = 4, kAppearRate = 3;

struct ShownCandidate {
  std::uint32_t requested = 0;
  double median = 0, loopMean = 0, idleMean = 0, score = 0;
  double appear = 0;  // 0 .. 1
};

class SweepEasing {
 public:
  // Moves every shown value `dt` seconds toward `sweep` and `finalists`; true while something
  // has not arrived yet.
  bool Advance(const SweepView& sweep, const std::vector<CandidateView>& finalists, double dt);
  void Reset();

  const std::vector<ShownCandidate>& Sweep() const { return sweep_; }
  const std::vector<ShownCandidate>& Finalists() const { return finalists_; }
  // The Sweep panel's vertical top in ms: 1.12 x the largest shown value, at least 0.3.
  double Maximum() const { return maximum_; }

 private:
  std::vector<ShownCandidate> sweep_, finalists_;
  double maximum_ = 0.3;
};

}  // namespace gui::charts
