// Every text the screens draw can be read: its colour against whatever was filled behind it
// (composited over the window's Navy ground) reaches 4.5:1, or 3:1 for large text (24 DIPs,
// or bold from 18.67 DIPs). Watermarks and disabled controls are not text to be read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "charts/panel_states.h"
#include "gui/recording_canvas.h"
#include "gui/screens/about_screen.h"
#include "gui/screens/aggregate_screen.h"
#include "gui/screens/health_screen.h"
#include "gui/screens/home_screen.h"
#include "gui/screens/settings_screen.h"
#include "gui/screens/step_screens.h"
#include "gui/window_frame.h"

namespace gui {
namespace {

double Channel(float c) { return c <= 0.04045f ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double Luminance(const Color& c) {
  return 0.2126 * Channel(c.r) + 0.7152 * Channel(c.g) + 0.0722 * Channel(c.b);
}
Color Over(const Color& top, const Color& below) {
  const float a = std::clamp(top.a, 0.0f, 1.0f);
  return {top.r * a + below.r * (1 - a), top.g * a + below.g * (1 - a),
          top.b * a + below.b * (1 - a), 1};
}
double Ratio(const Color& a, const Color& b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool Contains(const Rect& r, float x, float y) {
  return x >= r.x && y >= r.y && x <= r.Right() && y <= r.Bottom();
}

// The worst text of a drawing: its ratio and words, checked against the threshold.
void ExpectReadable(const RecordingCanvas& canvas, const std::string& where) {
  const std::vector<DrawCall>& calls = canvas.calls();
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const DrawCall& text = calls[i];
    if (text.kind != DrawKind::kText || text.text.empty()) continue;
    if (text.color.a <= 0.1f) continue;                                               // a watermark
    if (text.style == TextStyle::kButton && text.color == palette::kSteel) continue;  // disabled
    const float cx = text.rect.x + std::min(text.rect.width, 6.0f);
    const float cy = text.rect.y + text.rect.height / 2;
    Color ground = palette::kNavy;
    for (std::size_t k = 0; k < i; ++k) {
      const DrawCall& fill = calls[k];
      const bool filled = fill.kind == DrawKind::kFillRect ||
                          fill.kind == DrawKind::kFillRoundedRect ||
                          fill.kind == DrawKind::kFillGradient;
      if (!filled || !Contains(fill.rect, cx, cy)) continue;
      // A gradient runs from Electric to Icy: the lighter end is the worse case for light text.
      const Color colour = fill.kind == DrawKind::kFillGradient ? palette::kIcy : fill.color;
      ground = Over(colour, ground);
    }
    const Color ink = Over(text.color, ground);
    const TextFormatSpec& format = FormatOf(text.style);
    const bool large = format.size >= 24 || (format.weight >= 700 && format.size >= 18.66f);
    const double ratio = Ratio(ink, ground);
    EXPECT_GE(ratio, large ? 3.0 : 4.5) << where << ": \"" << text.text << "\" " << ratio;
  }
}

TEST(GuiTextContrast, EveryScreenTextIsReadableOnItsGround) {
  const Rect content = ContentRect(1040, 700);
  {
    RecordingCanvas canvas;
    DrawWindowFrame(canvas, 1040, 700,
                    {"2.10.1", 1.0f, "SWEEP", "pass 1 of 3", "Running: Measure", "Measure",
                     "Find this PC's fastest Sleep(1)", "STEP 2 OF 3  |  Measure   elapsed 0:42"});
    ExpectReadable(canvas, "frame");
  }
  for (charts::PanelState state :
       {charts::PanelState::kEmpty, charts::PanelState::kSweep, charts::PanelState::kSelected}) {
    charts::StatedCharts s;
    charts::BuildState(state, s);
    s.moment.celebration = 0.5f;
    RecordingCanvas canvas;
    DrawMeasurePanels(canvas, {16, 184, 1008, 414}, s.charts, s.feed, s.moment);
    ExpectReadable(canvas, "panels " + std::to_string(static_cast<int>(state)));
  }
  std::array<FeedSnapshot, kStepCount> feeds{};
  feeds[3].rows = {{L"parking", L"Core parking", L"", L"off", 2},
                   {L"throttle", L"Throttling", L"", L"off", 1}};
  for (Stage stage : {Stage::Welcome, Stage::PrepareConfirm, Stage::CpuConfirm, Stage::CpuRunning,
                      Stage::CpuFailed, Stage::MeasureRunning, Stage::MeasureDone,
                      Stage::MeasureFailed, Stage::HoldDone, Stage::GpuClean, Stage::Review}) {
    screens::StepScreenModel m;
    m.stage = stage;
    m.feeds = &feeds;
    m.tune.selected.fill(true);
    m.result.selected = 10000;
    m.result.bestMeasured = 9000;
    m.restartPanel = stage == Stage::Review;
    RecordingCanvas canvas;
    InputRouter router;
    router.BeginFrame();
    screens::DrawStepScreen(canvas, content, m, router);
    ExpectReadable(canvas, "stage " + std::to_string(static_cast<int>(stage)));
  }
  {
    std::vector<HealthCheck> checks(3);
    checks[0].status = HealthStatus::NeedsAttention;
    checks[0].title = L"Timer service";
    checks[0].repairStep = L"timer";
    checks[1].status = HealthStatus::Passing;
    checks[1].title = L"Power plan";
    checks[2].status = HealthStatus::Unsupported;
    checks[2].title = L"ReBAR";
    RecordingCanvas canvas;
    InputRouter router;
    router.BeginFrame();
    screens::HealthScreenState health;
    screens::DrawHealthScreen(canvas, content, {checks, false, true}, health, router);
    ExpectReadable(canvas, "health");
    canvas.Clear();
    screens::HomeView home;
    home.checks = checks;
    home.scanned = true;
    screens::HomeScreenState homeState;
    screens::DrawHomeScreen(canvas, content, home, homeState, router);
    ExpectReadable(canvas, "home");
    canvas.Clear();
    MonitorSettings settings;
    ScrollList settingsScroll;
    screens::DrawSettingsPanel(canvas, content, settings, {}, router, settingsScroll);
    ExpectReadable(canvas, "settings");
    canvas.Clear();
    screens::DrawAboutScreen(canvas, content, L"2.10.1", router);
    ExpectReadable(canvas, "about");
    canvas.Clear();
    AggregateView aggregate;
    aggregate.history = {{L"2026-12-10 08:00:00", L"Timer hold", L"Boot service holding"}};
    screens::DrawAggregateScreen(canvas, content, &aggregate, {}, router);
    ExpectReadable(canvas, "aggregate");
  }
}

}  // namespace
}  // namespace gui
