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
  // The status lines stay short so the charts keep most of the height; the time left sits
  // right of the detail, the baseline under it.
  const float leftWidth = c.width - 160;
  canvas.Text(feed.detail.empty() ? std::string("starting") : ToUtf8(feed.detail),
              {c.x, c.y, leftWidth, 24}, TextStyle::kHeading, kCoolWhite, Align::kLeading,
              Align::kCenter);
  if (feed.remaining > 0) {
    canvas.Text("about " + std::to_string(static_cast<int>(feed.remaining + 0.5)) + " s left",
                {c.x + leftWidth, c.y, 160, 24}, TextStyle::kNumbers, kIcy, Align::kTrailing,
                Align::kCenter);
  }
  if (feed.hasBaseline) {
    canvas.Text(Printf("untuned Sleep(1) overshoots by %+.2f ms  -  default ~15.6 ms clock",
                       feed.baseline.median),
                {c.x, c.y + 26, c.width, 18}, TextStyle::kSmall, kIcy, Align::kLeading,
                Align::kCenter);
  }
  DrawProgressBar(canvas, {c.x, c.y + 48, c.width, 6}, feed.fraction > 0.001 ? feed.fraction : -1,
                  m.seconds);
  // The charts fill the middle; the newest line of the run's output sits beside the Stop
  // button.
  if (m.charts != nullptr) {
    DrawMeasurePanels(canvas, {c.x, c.y + 62, c.width, c.height - 62 - kButtonHeight - 10},
                      *m.charts, feed, {0, 0, m.seconds});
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
