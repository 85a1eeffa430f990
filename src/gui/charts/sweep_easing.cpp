#include "gui/charts/sweep_easing.h"

#include <algorithm>
#include <cmath>

#include "gui/chart_geometry.h"

namespace gui::charts {
namespace {

// Close enough to count as arrived: well under a pixel on any panel.
bool Arrived(double shown, double target) {
  return std::isnan(target) || std::fabs(shown - target) <= 1e-4 * std::max(1.0, std::fabs(target));
}

double Toward(double shown, double target, double dt, bool& moving) {
  const double next = Ease(shown, target, dt, target < shown ? kFallRate : kRiseRate);
  moving = moving || !Arrived(next, target);
  return next;
}

// A candidate new to its place starts where `grow` says: at its values (the sweep fades it
// in) or at zero (a finalist's bar grows in).
void Follow(std::vector<ShownCandidate>& shown, const std::vector<CandidateView>& list, double dt,
            bool grow, bool& moving) {
  shown.resize(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    const CandidateView& c = list[i];
    ShownCandidate& s = shown[i];
    if (!c.hasData) {
      s = {c.requested, 0, 0, 0, 0, 0};
      continue;
    }
    if (s.requested != c.requested || (s.appear == 0 && s.score == 0)) {
      s = grow ? ShownCandidate{c.requested, 0, 0, 0, 0, 0}
               : ShownCandidate{c.requested, c.loop.median, c.loop.mean, c.idle.mean, c.score, 0};
    }
    s.median = Toward(s.median, c.loop.median, dt, moving);
    s.loopMean = Toward(s.loopMean, c.loop.mean, dt, moving);
    s.idleMean = Toward(s.idleMean, c.idle.mean, dt, moving);
    s.score = Toward(s.score, c.score, dt, moving);
    s.appear = std::min(1.0, s.appear + kAppearRate * std::clamp(dt, 0.0, 1.0));
    if (s.appear < 1) moving = true;
  }
}

}  // namespace

bool SweepEasing::Advance(const SweepView& sweep, const std::vector<CandidateView>& finalists,
                          double dt) {
  bool moving = false;
  Follow(sweep_, sweep.candidates, dt, false, moving);
  Follow(finalists_, finalists, dt, true, moving);
  double largest = 0;
  for (const ShownCandidate& s : sweep_) {
    if (s.appear <= 0) continue;
    for (double v : {s.median, s.loopMean, s.idleMean, s.score}) {
      if (std::isfinite(v)) largest = std::max(largest, v);
    }
  }
  const double target = SweepTargetMaximum(largest);
  maximum_ = Ease(maximum_, target, dt, kRangeRate);
  return moving || !Arrived(maximum_, target);
}

void SweepEasing::Reset() {
  sweep_.clear();
  finalists_.clear();
  maximum_ = 0.3;
}

}  // namespace gui::charts
