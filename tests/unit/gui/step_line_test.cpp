#include "gui/step_line.h"

#include <gtest/gtest.h>

namespace gui {
namespace {

// Measure, Hold and Memory selected (indices 1, 2, 7).
TuneView Selected() {
  TuneView tune;
  for (int i : {1, 2, 7}) tune.selected[static_cast<std::size_t>(i)] = true;
  return tune;
}

// The guided sequence counts the screen's step among the selected ones; a full tune the first
// busy one; the clock reads minutes and seconds and the remainder shows only when known.
TEST(GuiStepLine, PlaceAndTextForAGuidedSequenceAndAFullTune) {
  TuneView tune = Selected();
  tune.state[2] = StepState::Running;
  tune.state[7] = StepState::Running;
  struct Row {
    int shownStep;
    bool fullTune;
    double elapsed, remaining;
    const char* text;
  };
  const Row rows[] = {
      {1, false, 42, 70, "STEP 1 OF 3  |  Measure   elapsed 0:42  |  remaining ~1:10"},
      {7, false, 605.9, 0, "STEP 3 OF 3  |  Memory   elapsed 10:05"},
      {-1, true, 3, 0.4, "STEP 2 OF 3  |  Hold   elapsed 0:03"},
      {4, false, 5, 5, ""},  // GPU Clean is not selected: no sequence to place it in
      {-1, false, 5, 5, ""},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(StepLineText(PlaceInSequence(tune, row.shownStep, row.fullTune), row.elapsed,
                           row.remaining),
              row.text);
  }
  EXPECT_EQ(ClockText(-3), "0:00");
}

// The clock counts while a selected step works: from the first step's start, standing
// between steps, and not at all after the last one finished.
TEST(GuiStepLine, TheClockStandsWhileNoSelectedStepWorks) {
  struct Read {
    bool working;
    double now, elapsed;
  };
  const Read reads[] = {
      {false, 100, 0},  // the first step's screen, before its start
      {false, 130, 0},   {true, 140, 0},
      {true, 182, 42},   {false, 190, 50},  // done; the next step's screen
      {false, 400, 50},  {true, 410, 50},
      {true, 420, 60},   {false, 425, 65},  // the last step finished
      {false, 3600, 65},
  };
  SequenceClock clock;
  for (const Read& r : reads) {
    SCOPED_TRACE(r.now);
    EXPECT_DOUBLE_EQ(clock.Read(r.working, r.now), r.elapsed);
  }
  clock.Reset();
  EXPECT_DOUBLE_EQ(clock.Read(true, 5000), 0);
  EXPECT_DOUBLE_EQ(clock.Read(true, 5007), 7);
}

}  // namespace
}  // namespace gui
