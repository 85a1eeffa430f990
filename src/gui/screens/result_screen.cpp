#include "gui/screens/result_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "gui/measure_charts.h"
#include "gui/panel_texts.h"
#include "gui/screens/step_screen_parts.h"
#include "support/utf.h"

namespace gui::screens {

using namespace gui::palette;
using support::ToUtf8;

namespace {

// Below this the panels' labels would crowd out their data.
constexpr float kResultPanelsMinHeight = 220;

// Behind the value a finished run chose: a glow that pops out past the value's width and
// settles, pulsing while the celebration rises, then fading as it completes.
void DrawCelebration(Canvas& canvas, Rect c, const std::string& value, float celebration,
                     double seconds) {
  const float width = canvas.MeasureText(value, TextStyle::kHeroValue).width;
  const float pop = static_cast<float>(BannerPopScale(celebration));
  const float pulse = 0.5f + 0.5f * static_cast<float>(std::sin(5.0 * seconds));
  const float glow = (1.0f - celebration) * (0.25f + 0.2f * pulse);
  const float grown = (width + 48) * pop;
  canvas.FillRoundedRect({c.x - 24 + (width + 48 - grown) / 2, c.y - 6, grown, 64}, 14,
                         WithAlpha(kElectric, glow));
  canvas.FillRect({c.x, c.y + 56, width * std::min(pop, 1.2f), 3},
                  WithAlpha(kIcy, 0.4f + 0.6f * celebration));
}

// The measurement's panels stay up below the result, with what the run chose marked, where
// they have room.
void DrawRunPanels(Canvas& canvas, Rect c, float top, const StepScreenModel& m) {
  const FeedSnapshot& feed = FeedFor(m, static_cast<int>(StepIndex::Measure));
  const float height = c.Bottom() - kButtonHeight - 10 - top;
  if (m.charts == nullptr || feed.sweep.candidates.empty() || height < kResultPanelsMinHeight) {
    return;
  }
  DrawMeasurePanels(canvas, {c.x, top, c.width, height}, *m.charts, feed,
                    {m.result.selected, m.measureCelebration, m.seconds});
}

}  // namespace

void DrawResult(Canvas& canvas, Rect c, const StepScreenModel& m, InputRouter& router) {
  const ResultView& r = m.result;
  const bool given = m.optionResolution != 0 && !m.optionMeasured;
  const std::uint32_t hold =
      given ? m.optionResolution : (r.holdValue != 0 ? r.holdValue : r.selected);
  const float celebration = m.stage == Stage::HoldDone      ? m.holdCelebration
                            : m.stage == Stage::MeasureDone ? m.measureCelebration
                                                            : 0.0f;
  const std::string value = hold != 0 ? Printf("%.4f ms", hold / 10000.0) : std::string("-");
  if (celebration > 0 && hold != 0) DrawCelebration(canvas, c, value, celebration, m.seconds);
  canvas.Text(value, {c.x, c.y, c.width, 52}, TextStyle::kHeroValue, kCoolWhite);
  float y = c.y + 60;
  if (!given && r.selected != 0) {
    const std::string how =
        r.holdValue != 0 && r.holdValue != r.selected
            ? Printf("lowest aggregate score. This run verified %.4f ms", r.selected / 10000.0)
            : Printf("best measured %.4f ms  +  %.4f ms safety margin", r.bestMeasured / 10000.0,
                     r.margin / 10000.0);
    canvas.Text(how, {c.x, y, c.width, 22}, TextStyle::kHeading, kIcy);
    y += 26;
    char stats[200];
    // From the aggregate the statistics are this run's; otherwise they verified the value.
    const bool fromAggregate = r.holdValue != 0 && r.holdValue != r.selected;
    std::snprintf(stats, sizeof stats,
                  "%s%u samples: median %+.4f, mean %+.4f, %.1f%% missed a tick",
                  fromAggregate ? "this run, " : "verified over ", r.loop.count, r.loop.median,
                  r.loop.mean, r.loop.latePct);
    canvas.Text(stats, {c.x, y, c.width, 20}, TextStyle::kSmall, kIcy);
    y += 34;
  }
  const FeedSnapshot& hf = FeedFor(m, static_cast<int>(StepIndex::Hold));
  switch (m.stage) {
    case Stage::MeasureDone: {
      const bool holdSelected = m.tune.Selected(StepIndex::Hold);
      const char* line = !holdSelected ? "The boot service will not be installed. Continue to the "
                                         "next selected step."
                         : hold != 0   ? "The boot service installs on its own and holds this "
                                         "period at every startup."
                                       : "There is no measured period yet, so the boot service was "
                                         "not installed.";
      y = Paragraph(canvas, {c.x, y, c.width, 0}, line, 22, TextStyle::kLead, kCoolWhite);
      DrawRunPanels(canvas, c, y, m);
      ButtonRow(canvas, router, {c.x, c.Bottom() - kButtonHeight, c.width, 0},
                {{"Continue", kPrimary, ButtonKind::kPrimary, 0},
                 {"Close", kCloseWindow, ButtonKind::kSecondary, 0}});
      break;
    }
    case Stage::HoldRunning:
      canvas.Text("Installing the auto-start service…", {c.x, y, c.width, 26}, TextStyle::kLead,
                  kCoolWhite);
      canvas.Text(ToUtf8(hf.detail), {c.x, y + 30, c.width, 22}, TextStyle::kBody, kIcy);
      DrawLines(canvas, {c.x, y + 64, c.width, c.Bottom() - y - 64}, hf);
      break;
    case Stage::HoldDone:
      canvas.Text(Printf("Service running: holding %.4f ms now and at every boot", hold / 10000.0),
                  {c.x, y, c.width, 26}, TextStyle::kLead, kCoolWhite);
      // The install's last line says whether the period reaches other programs, as measured.
      DrawLines(canvas, {c.x, y + 34, c.width, 18}, hf);
      DrawRunPanels(canvas, c, y + 58, m);
      DrawButton(canvas, router, {c.x, c.Bottom() - kButtonHeight, 180, kButtonHeight}, "Continue",
                 kPrimary, ButtonKind::kPrimary);
      break;
    default:  // Hold failed
      canvas.Text("Install failed - see the log for details.", {c.x, y, c.width, 26},
                  TextStyle::kLead, kCoral);
      canvas.Text(ToUtf8(hf.detail), {c.x, y + 30, c.width, 22}, TextStyle::kBody, kIcy);
      ButtonRow(canvas, router, {c.x, c.Bottom() - kButtonHeight, c.width, 0},
                {{"Retry install", kPrimary, ButtonKind::kPrimary, 0},
                 {"Open log", kOpenLog, ButtonKind::kSecondary, 0}});
      break;
  }
}

}  // namespace gui::screens
