#include "gui/screens/aggregate_screen.h"

#include <gtest/gtest.h>

#include "gui/recording_canvas.h"

namespace gui::screens {
namespace {

AggregateView TwoDays() {
  AggregateView view;
  view.history = {{L"2026-12-10 08:00:00", L"Timer hold", L"Boot service holding 1.0000 ms"},
                  {L"2026-12-10 07:00:00", L"CPU", L"Processor power settings applied"},
                  {L"2026-12-09 21:00:00", L"Memory", L"Page file and memory compression applied"}};
  return view;
}

// The legend names no colour the screen does not draw: each phrase has a swatch in the
// colour of the line it describes.
TEST(GuiAggregateScreen, LegendSwatchesMatchTheDrawnCurves) {
  AggregateView view = TwoDays();
  for (std::uint32_t r : {5000u, 7500u, 10000u}) {
    AggregatePoint p;
    p.requested = r;
    p.score = 0.2 + r / 100000.0;
    view.points.push_back(p);
    view.newestRun.push_back({r, 0.25});
  }
  view.runs = 2;
  RecordingCanvas canvas;
  InputRouter router;
  router.BeginFrame();
  DrawAggregateScreen(canvas, {0, 0, 1200, 700}, &view, {}, router);
  EXPECT_EQ(canvas.AllText().find("Cyan"), std::string::npos);
  EXPECT_EQ(canvas.AllText().find("Violet"), std::string::npos);
  std::vector<Color> curves, swatches;
  for (const DrawCall& call : canvas.calls()) {
    if (call.kind == DrawKind::kPolyline) curves.push_back(call.color);
    if (call.kind == DrawKind::kLine && call.rect.height == 0 && call.rect.width == 14) {
      swatches.push_back(call.color);
    }
  }
  ASSERT_EQ(curves.size(), 2u);  // the newest run, then the aggregate
  ASSERT_EQ(swatches.size(), 2u);
  EXPECT_TRUE(canvas.FindText("aggregate score"));
  EXPECT_TRUE(canvas.FindText("newest run"));
  EXPECT_EQ(swatches[0], curves[1]);  // "aggregate score"
  EXPECT_EQ(swatches[1], curves[0]);  // "newest run"
}

TEST(GuiAggregateScreen, DaySelectorWalksOlderThenBackToAll) {
  const AggregateView view = TwoDays();
  EXPECT_EQ(HistoryDays(view.history), (std::vector<std::wstring>{L"2026-12-10", L"2026-12-09"}));
  AggregateScreenState state;
  struct Step {
    int control, day;
    const char* shown;
  };
  const Step steps[] = {{kDayPrevControl, 0, "2 shown"},  {kDayPrevControl, 1, "1 shown"},
                        {kDayPrevControl, 1, "1 shown"},  {kDayNextControl, 0, "2 shown"},
                        {kDayNextControl, -1, "3 shown"}, {kDayAllControl, -1, "3 shown"}};
  for (const Step& s : steps) {
    ASSERT_TRUE(AggregateControl(s.control, view, state));
    EXPECT_EQ(state.day, s.day);
    RecordingCanvas canvas;
    InputRouter router;
    router.BeginFrame();
    DrawAggregateScreen(canvas, {0, 0, 1200, 700}, &view, state, router);
    EXPECT_TRUE(canvas.FindText(s.shown)) << s.shown;
  }
  EXPECT_FALSE(AggregateControl(999, view, state));
}

TEST(GuiAggregateScreen, NoRunsAndStillReading) {
  RecordingCanvas canvas;
  InputRouter router;
  AggregateScreenState state;
  DrawAggregateScreen(canvas, {0, 0, 1200, 700}, nullptr, state, router);
  EXPECT_TRUE(canvas.FindText("Reading the saved runs"));
  canvas.Clear();
  const AggregateView empty;
  DrawAggregateScreen(canvas, {0, 0, 1200, 700}, &empty, state, router);
  EXPECT_TRUE(canvas.FindText("Aggregate  |  no saved runs yet"));
  EXPECT_TRUE(canvas.FindText("Run Measure timing."));
}

}  // namespace
}  // namespace gui::screens
