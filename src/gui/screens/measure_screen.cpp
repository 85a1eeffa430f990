#include "gui/screens/measure_screen.h"

#include <algorithm>
#include <string>

#include "gui/measure_charts.h"
#include "gui/screens/step_screen_parts.h"
#include "support/utf.h"

namespace gui::screens {

using namespace gui::palette;
using support::ToUtf8;

void DrawMeasureRunning(Canvas& canvas, Rect c, const StepScreenModel& m, InputRouter& router) {
  const FeedSnapshot& feed = FeedFor(m, static_cast<int>(StepIndex::Measure));
  canvas.Text(feed.detail.empty() ? std::string("starting") : ToUtf8(feed.detail),
              {c.x, c.y, c.width, 26}, TextStyle::kHeading, kCoolWhite);
  if (feed.hasBaseline) {
    canvas.Text(Printf("untuned Sleep(1) overshoots by %+.2f ms  -  default ~15.6 ms clock",
                       feed.baseline.median),
                {c.x, c.y + 30, c.width, 20}, TextStyle::kSmall, kIcy);
  }
  DrawProgressBar(canvas, {c.x, c.y + 60, c.width, 8}, feed.fraction > 0.001 ? feed.fraction : -1,
                  m.seconds);
  if (feed.remaining > 0) {
    canvas.Text("about " + std::to_string(static_cast<int>(feed.remaining + 0.5)) + " s left",
                {c.x, c.y + 74, c.width, 20}, TextStyle::kNumbers, kIcy, Align::kTrailing);
  }
  // The charts fill the middle, below the status lines; the newest line of the run's output
  // sits beside the Stop button.
  if (m.charts != nullptr) {
    DrawMeasurePanels(canvas, {c.x, c.y + 100, c.width, c.height - 160}, *m.charts, feed);
  }
  if (!feed.lines.empty()) {
    canvas.Text(ToUtf8(feed.lines.back()),
                {c.x + 160, c.Bottom() - kButtonHeight, c.width - 160, kButtonHeight},
                TextStyle::kSmallNumbers, kIcy, Align::kLeading, Align::kCenter);
  }
  DrawButton(canvas, router, {c.x, c.Bottom() - kButtonHeight, 140, kButtonHeight}, "Stop", kStop,
             ButtonKind::kDanger, kControlNeverDefault);
}

void DrawMeasureFailed(Canvas& canvas, Rect c, const StepScreenModel& m, InputRouter& router) {
  const bool stopped = m.stage == Stage::MeasureStopped;
  canvas.Text(stopped ? "Benchmark stopped" : "Benchmark failed", {c.x, c.y, c.width, 34},
              TextStyle::kBanner, kCoral);
  Paragraph(canvas, {c.x, c.y + 48, std::min(c.width, 820.0f), 0},
            m.result.error.empty() ? std::string("Nothing was changed.") : ToUtf8(m.result.error),
            60, TextStyle::kLead, kCoolWhite);
  ButtonRow(canvas, router, {c.x, c.y + 130, c.width, 0},
            {{"Try again", kPrimary, ButtonKind::kPrimary, 0},
             {"Open log", kOpenLog, ButtonKind::kSecondary, 0}});
}

}  // namespace gui::screens
