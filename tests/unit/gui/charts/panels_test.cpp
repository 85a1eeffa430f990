// Each panel's texts, axes, markers and legends in each state of a run, the numbers in
// their formats; and the placement rules: no label leaves its panel or covers another at
// the smallest window, however the run's state fills the panels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/charts/chart_panel.h"
#include "gui/charts/sweep_panel.h"
#include "gui/recording_canvas.h"
#include "panel_states.h"

namespace gui::charts {
namespace {

constexpr PanelState kStates[] = {PanelState::kEmpty, PanelState::kFirstPass, PanelState::kSweep,
                                  PanelState::kVerification, PanelState::kSelected};

struct Expectation {
  PanelState state;
  std::vector<const char*> present, absent;
};

void Check(const Expectation& e, Rect area) {
  StatedCharts s;
  BuildState(e.state, s);
  RecordingCanvas canvas;
  DrawMeasurePanels(canvas, area, s.charts, s.feed, s.moment);
  const std::string all = canvas.AllText();
  for (const char* text : e.present) {
    EXPECT_NE(all.find(text), std::string::npos) << static_cast<int>(e.state) << ": " << text;
  }
  for (const char* text : e.absent) {
    EXPECT_EQ(all.find(text), std::string::npos) << static_cast<int>(e.state) << ": " << text;
  }
}

constexpr Rect kWide{16, 184, 1308, 638};

TEST(GuiChartPanels, LiveDrawsItsAxisTickLinesAndLegendOnceWakesArrive) {
  const std::vector<const char*> axis = {"+0.00", "+0.25", "+0.50", "+0.75", "+1.00"};
  // At 0.5 ms the 2nd tick lands at 0 ms over, the 3rd at 0.5 ms and the 4th at 1.0 ms.
  const std::vector<const char*> lines = {
      "2nd tick",   "3rd tick",      "4th tick", "back-to-back",
      "after idle", "missed a tick", "Live",     "Sleep(1) overshoot, held until the next wake"};
  Check({PanelState::kEmpty, {"waiting for samples…", "Live"}, {"+0.25", "2nd tick"}}, kWide);
  for (PanelState state : {PanelState::kFirstPass, PanelState::kSweep, PanelState::kSelected}) {
    std::vector<const char*> present = axis;
    present.insert(present.end(), lines.begin(), lines.end());
    Check({state, present, {}}, kWide);
  }
}

TEST(GuiChartPanels, SweepDrawsColumnsAxesSeriesAndMarkersByState) {
  const std::vector<const char*> frame = {"Sweep", "overshoot vs requested resolution", "SWEEP"};
  const std::vector<const char*> axes = {"0.500",       "0.550",  "0.700",       "ms",
                                         "late %",      "0%",     "100%",        "+0.00",
                                         "mean (loop)", "median", "mean (idle)", "score"};
  const auto with = [&](std::vector<const char*> more) {
    more.insert(more.end(), frame.begin(), frame.end());
    more.insert(more.end(), axes.begin(), axes.end());
    return more;
  };
  const Expectation rows[] = {
      {PanelState::kEmpty, {"Measuring the untuned Sleep(1) baseline…"}, {"0.500", "target"}},
      {PanelState::kFirstPass, with({}), {"target", "leading 0.", "best", "SELECTED", "Measuring"}},
      {PanelState::kSweep,
       with({"leading 0.5500", "target 0.6000 (+0.0500 margin)", "no missed ticks from here"}),
       {"best", "SELECTED"}},
      {PanelState::kVerification,
       with({"best 0.5500", "target 0.6000"}),
       {"leading 0.", "SELECTED"}},
      {PanelState::kSelected, with({"best 0.5500", "SELECTED 0.6000 ms"}), {"leading 0."}},
  };
  for (const Expectation& e : rows) Check(e, kWide);
}

TEST(GuiChartPanels, CandidateNamesThePhaseOfWhatItShows) {
  const Expectation rows[] = {
      {PanelState::kEmpty, {"Candidate", "statistics of the candidate being measured"}, {"|"}},
      {PanelState::kFirstPass, {"0.6000 ms  |  first pass"}, {"SCORE"}},
      {PanelState::kSweep,
       {"0.6500 ms  |  sweep", "+0.1300 ms", "+0.1500 ms", "0.0500 ms", "0.0%", "+0.2500 ms",
        "50.0%", "SCORE", "0.200"},
       {}},
      {PanelState::kVerification, {"0.6000 ms  |  verification", "0.190"}, {"selected"}},
      {PanelState::kSelected, {"0.6000 ms  |  selected", "12.5%", "0.190"}, {"|  verification"}},
  };
  for (const Expectation& e : rows) Check(e, kWide);
}

TEST(GuiChartPanels, VerificationExplainsThenBarsTheFinalists) {
  const Expectation rows[] = {
      {PanelState::kEmpty,
       {"Verification", "interleaved re-measure of the leading candidates",
        "Top candidates are re-measured in interleaved rounds under the same load. The lowest "
        "verified score at or above the safety margin is selected."},
       {"score (mean + stdev)"}},
      {PanelState::kSweep, {"Top candidates are re-measured"}, {"n=60"}},
      // 0.5500 ms lies below the 0.6000 ms target; the others show late share and 40 + 20 wakes.
      {PanelState::kVerification,
       {"0.5500 ms", "0.6000 ms", "0.6500 ms", "0.1800", "0.1900", "0.2000", "below target",
        "12.5%  n=60", "0.0%  n=60", "score (mean + stdev)"},
       {"Top candidates are re-measured"}},
  };
  for (const Expectation& e : rows) Check(e, kWide);
}

TEST(GuiChartPanels, LatticeAndItsWatermarkFollowThePanelsHeight) {
  StatedCharts s;
  BuildState(PanelState::kSweep, s);
  for (const auto& [height, watermarks] :
       {std::pair{638.0f, 2}, std::pair{240.0f, 1}, std::pair{210.0f, 0}}) {
    RecordingCanvas canvas;
    DrawMeasurePanels(canvas, {0, 0, 1308, height}, s.charts, s.feed, s.moment);
    int drawn = 0;
    for (const DrawCall& call : canvas.calls()) {
      drawn += call.kind == DrawKind::kText && (call.text == "SWEEP" || call.text == "LATTICE");
    }
    EXPECT_EQ(drawn, watermarks) << height;
    EXPECT_TRUE(canvas.FindText("pass 2 of 3  |  late % × latency × n  |  n = 5"));
  }
}

// The box a text's letters take: its measured width placed by its alignment in its box.
Rect Ink(const DrawCall& call) {
  const float width =
      static_cast<float>(call.text.size()) * FormatOf(call.style).size * RecordingCanvas::kAdvance;
  if (FormatOf(call.style).wraps || width >= call.rect.width) return call.rect;
  float x = call.rect.x;
  if (call.horizontal == Align::kCenter) x += (call.rect.width - width) / 2;
  if (call.horizontal == Align::kTrailing) x += call.rect.width - width;
  return {x, call.rect.y, width, call.rect.height};
}

bool Overlap(const Rect& a, const Rect& b) {
  constexpr float kTouch = 0.5f;
  return a.x + kTouch < b.Right() && b.x + kTouch < a.Right() && a.y + kTouch < b.Bottom() &&
         b.y + kTouch < a.Bottom();
}

bool Inside(const Rect& inner, const Rect& outer) {
  return inner.x >= outer.x - 0.01f && inner.y >= outer.y - 0.01f &&
         inner.Right() <= outer.Right() + 0.01f && inner.Bottom() <= outer.Bottom() + 0.01f;
}

// At 1040 x 700 the Measure screen gives its panels 1008 x 414 at (16, 184), the finished
// screen 1008 x 322 at (16, 276), and a full tune's smallest Measure card 360 x 220.
TEST(GuiChartPanels, NoLabelLeavesItsPanelOrCoversAnotherAtTheSmallestWindow) {
  const Rect areas[] = {{16, 184, 1008, 414}, {16, 276, 1008, 322}, {0, 0, 360, 220}};
  for (const Rect& area : areas) {
    for (PanelState state : kStates) {
      StatedCharts s;
      BuildState(state, s);
      RecordingCanvas canvas;
      DrawMeasurePanels(canvas, area, s.charts, s.feed, s.moment);
      Rect panel{};
      std::vector<std::pair<Rect, std::string>> texts;
      for (const DrawCall& call : canvas.calls()) {
        if (call.kind == DrawKind::kFillRoundedRect &&
            call.color == WithAlpha(palette::kBlueprint, 0.35f)) {
          panel = call.rect;
          continue;
        }
        if (call.kind != DrawKind::kText || call.text.empty()) continue;
        if (call.text == "SWEEP" || call.text == "LATTICE") continue;  // watermarks, not labels
        const Rect ink = Ink(call);
        EXPECT_TRUE(Inside(ink, panel)) << call.text << " at " << area.width << "x" << area.height;
        for (const auto& [other, text] : texts) {
          EXPECT_FALSE(Overlap(ink, other))
              << call.text << " covers " << text << " at " << area.width << "x" << area.height
              << " state " << static_cast<int>(state);
        }
        texts.push_back({ink, call.text});
      }
    }
  }
}

// The banner pops past its width and settles (1 + 2.70158 u^3 + 1.70158 u^2, u = t - 1), and
// glows by (1 - t)(0.25 + 0.2 (0.5 + 0.5 sin 5s)) while the celebration rises.
TEST(GuiChartPanels, SelectedBannerPopsAndPulsesWhileTheCelebrationRises) {
  struct Row {
    float celebration;
    double seconds, scale, glow;
  };
  const Row rows[] = {
      {0.0f, 1.0, 1.0, 0.0},                         // no celebration: settled, no glow
      {0.25f, 0.0, 0.8174096875, 0.2625},            // sin 0 = 0
      {0.5f, 0.3141592653589793, 1.0876975, 0.225},  // sin(pi/2) = 1
      {0.8f, 0.9424777960769379, 1.04645056, 0.05},  // sin(3pi/2) = -1
      {1.0f, 2.0, 1.0, 0.0},                         // done
  };
  for (const Row& row : rows) {
    const BannerLook look = SelectedBannerLook(row.celebration, row.seconds);
    EXPECT_NEAR(look.scale, row.scale, 1e-6) << row.celebration;
    EXPECT_NEAR(look.glow, row.glow, 1e-6) << row.celebration;
  }
}

// Labels wanted at the same place take successive rows; one that finds no row is dropped.
TEST(GuiChartPanels, StackedLabelsNeverOverlap) {
  const LabelWant wants[] = {{100, 80}, {110, 80}, {400, 50}, {105, 60}, {390, 20}};
  const std::vector<Rect> boxes = StackLabels(wants, {0, 0, 420, 30}, 14);
  // Right of the anchor by 7; the third sits left of 400 since it would pass 420.
  EXPECT_FLOAT_EQ(boxes[0].x, 107);
  EXPECT_FLOAT_EQ(boxes[0].y, 0);
  EXPECT_FLOAT_EQ(boxes[1].y, 14);
  EXPECT_FLOAT_EQ(boxes[2].x, 343);
  EXPECT_FLOAT_EQ(boxes[2].y, 0);
  EXPECT_FLOAT_EQ(boxes[3].width, 0);  // both rows taken at 112 .. 172
  EXPECT_FLOAT_EQ(boxes[4].x, 397);    // clear of the third, which ends at 393
  EXPECT_FLOAT_EQ(boxes[4].y, 0);
}

}  // namespace
}  // namespace gui::charts
