// A tweak step's rows at the smallest window: more rows than fit, moved by the window's scroll
// of 24 a row, and a box the wheel finds under the pointer.
#include "gui/screens/tweak_progress_screen.h"

#include <gtest/gtest.h>

#include "gui/recording_canvas.h"

namespace gui::screens {
namespace {

TEST(TweakProgressScreen, RowsScrollInTheirBox) {
  std::array<FeedSnapshot, kStepCount> feeds{};
  FeedSnapshot& feed = feeds[static_cast<std::size_t>(StepIndex::Cpu)];
  for (int i = 0; i < 24; ++i) {
    TweakRow row;
    row.title = L"setting " + std::to_wstring(i);
    feed.rows.push_back(row);
  }
  ScrollList scroll;
  StepScreenModel m;
  m.stage = Stage::CpuRunning;
  m.tune.state[static_cast<std::size_t>(StepIndex::Cpu)] = StepState::Running;
  m.feeds = &feeds;
  m.stepRows = &scroll;
  const auto draw = [&](RecordingCanvas& canvas, InputRouter& router) {
    router.BeginFrame();
    DrawTweakProgress(canvas, {16, 122, 1008, 524}, m, router, static_cast<int>(StepIndex::Cpu));
  };
  RecordingCanvas canvas;
  InputRouter router;
  draw(canvas, router);
  // The box from 234 to 528 holds twelve rows and a part; the last ones wait below it.
  EXPECT_FALSE(canvas.FindText("setting 23"));
  EXPECT_EQ(router.ScrollAreaAt(100, 300), kScrollStepRows);
  const float before = canvas.FindText("setting 5")->rect.y;
  scroll.Wheel(3);
  RecordingCanvas scrolled;
  draw(scrolled, router);
  EXPECT_FLOAT_EQ(scrolled.FindText("setting 5")->rect.y, before - 72);
  EXPECT_TRUE(scrolled.FindText("setting 14"));
  scroll.Wheel(30);  // past the end: the last row comes to the box's bottom
  RecordingCanvas atEnd;
  draw(atEnd, router);
  EXPECT_FLOAT_EQ(atEnd.FindText("setting 23")->rect.y, 234 + 294 - 24);
}

}  // namespace
}  // namespace gui::screens
