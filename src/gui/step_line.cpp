#include "gui/step_line.h"

#include <cmath>
#include <cstdio>

namespace gui {

StepLinePlace PlaceInSequence(const TuneView& tune, int shownStep, bool fullTune) {
  int current = -1;
  if (fullTune) {
    for (int i = 0; i < kStepCount && current < 0; ++i) {
      const auto at = static_cast<std::size_t>(i);
      if (tune.selected[at] && IsBusy(tune.state[at])) current = i;
    }
  } else if (shownStep >= 0 && shownStep < kStepCount &&
             tune.selected[static_cast<std::size_t>(shownStep)]) {
    current = shownStep;
  }
  if (current < 0) return {};
  StepLinePlace place;
  place.index = current;
  for (int i = 0; i < kStepCount; ++i) {
    if (!tune.selected[static_cast<std::size_t>(i)]) continue;
    ++place.total;
    if (i <= current) ++place.step;
  }
  return place;
}

bool AnySelectedBusy(const TuneView& tune) {
  for (std::size_t i = 0; i < tune.selected.size(); ++i) {
    if (tune.selected[i] && IsBusy(tune.state[i])) return true;
  }
  return false;
}

double SequenceClock::Read(bool working, double now) {
  if (!start_) {
    start_ = now;
    if (!working) stopped_ = now;
  }
  if (working && stopped_) {
    *start_ += now - *stopped_;
    stopped_.reset();
  } else if (!working && !stopped_) {
    stopped_ = now;
  }
  return stopped_.value_or(now) - *start_;
}

void SequenceClock::Reset() {
  start_.reset();
  stopped_.reset();
}

std::string ClockText(double seconds) {
  const long whole = seconds > 0 && std::isfinite(seconds) ? static_cast<long>(seconds) : 0;
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
  return text;
}

std::string StepLineText(const StepLinePlace& place, double elapsed, double remaining) {
  if (place.total == 0) return {};
  char text[160];
  std::snprintf(text, sizeof text, "STEP %d OF %d  |  %s", place.step, place.total,
                kStepNames[static_cast<std::size_t>(place.index)]);
  std::string line = text;
  line += "   elapsed " + ClockText(elapsed);
  if (remaining >= 0.5) line += "  |  remaining ~" + ClockText(remaining);
  return line;
}

}  // namespace gui
