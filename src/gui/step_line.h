// The frame's step line while a sequence of steps runs: which of the selected steps the
// window is at, how long the sequence has run and, when the step knows, how long it has
// left. "STEP 2 OF 3  |  Measure   elapsed 0:42  |  remaining ~1:10".
#pragma once

#include <optional>
#include <string>

#include "gui/full_tune.h"
#include "gui/steps.h"

namespace gui {

struct StepLinePlace {
  int step = 0, total = 0;  // 1-based; total 0: no line
  int index = -1;           // the step's index in the step list
};
// The step shown (`shownStep`, -1 on other screens) when it is one of the selected steps,
// or in a full tune the first selected step that is busy; its place among the selected.
StepLinePlace PlaceInSequence(const TuneView& tune, int shownStep, bool fullTune);

// A selected step is waiting or running.
bool AnySelectedBusy(const TuneView& tune);

// How long a sequence's steps have worked: it runs while a selected step is busy and stands
// between steps and after the last, so a finished sequence does not count on.
class SequenceClock {
 public:
  // The elapsed seconds at `now`; `working`: a selected step is busy.
  double Read(bool working, double now);
  void Reset();

 private:
  std::optional<double> start_;    // `now` less the time counted so far
  std::optional<double> stopped_;  // when it last stood still, while it does
};

// "%d:%02d" of whole seconds, negative as 0.
std::string ClockText(double seconds);

// The line, or empty without a place; `remaining` below 0.5 s is left out.
std::string StepLineText(const StepLinePlace& place, double elapsed, double remaining);

}  // namespace gui
