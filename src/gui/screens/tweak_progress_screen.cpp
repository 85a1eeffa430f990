#include "gui/screens/tweak_progress_screen.h"

#include <string>

#include "gui/card_layout.h"
#include "gui/screens/step_screen_parts.h"
#include "gui/step_policy.h"
#include "gui/step_texts.h"
#include "support/utf.h"

namespace gui::screens {

using namespace gui::palette;
using support::ToUtf8;

namespace {

// A row's state as a drawn mark rather than a glyph, so it shows whatever fonts the
// machine has: a dot waiting, three dots running, a tick done, a cross failed.
void DrawRowMark(Canvas& canvas, Rect box, std::int32_t state) {
  const float cx = box.x + box.width / 2, cy = box.y + box.height / 2;
  switch (state) {
    case 1:
      for (int i = -1; i <= 1; ++i) {
        canvas.FillRoundedRect({cx + 5.0f * static_cast<float>(i) - 1.5f, cy - 1.5f, 3, 3}, 1.5f,
                               kIcy);
      }
      return;
    case 2: {
      const Point tick[] = {{cx - 5, cy}, {cx - 1.5f, cy + 4}, {cx + 5, cy - 5}};
      canvas.Polyline(tick, kIcy, 2);
      return;
    }
    case 3:
      canvas.Line({cx - 4.5f, cy - 4.5f}, {cx + 4.5f, cy + 4.5f}, kCoral, 2);
      canvas.Line({cx - 4.5f, cy + 4.5f}, {cx + 4.5f, cy - 4.5f}, kCoral, 2);
      return;
    default:
      canvas.FillRoundedRect({cx - 1.5f, cy - 1.5f, 3, 3}, 1.5f, kSteel);
      return;
  }
}

constexpr float kStepRowHeight = 24;

// The rows that fit the box, from the window's scroll when it keeps one.
void DrawRows(Canvas& canvas, Rect area, const FeedSnapshot& feed, ScrollList* scroll,
              InputRouter& router) {
  ScrollList top;
  ScrollList& list = scroll != nullptr ? *scroll : top;
  list.Layout(static_cast<int>(feed.rows.size()), kStepRowHeight, area.height);
  router.AddScrollArea(kScrollStepRows, area);
  canvas.PushClip(area);
  const int first = list.FirstVisible();
  const int last = first + list.VisibleCount();
  for (int i = first; i < last; ++i) {
    const TweakRow& row = feed.rows[static_cast<std::size_t>(i)];
    const float y = area.y + static_cast<float>(i) * kStepRowHeight - list.Offset();
    DrawRowMark(canvas, {area.x, y, 20, 22}, row.state);
    canvas.Text(ToUtf8(row.title), {area.x + 24, y, area.width * 0.45f, 22}, TextStyle::kSmall,
                kCoolWhite, Align::kLeading, Align::kCenter);
    canvas.Text(ToUtf8(row.detail),
                {area.x + 24 + area.width * 0.45f, y, area.width * 0.55f - 24, 22},
                TextStyle::kSmall, kIcy, Align::kLeading, Align::kCenter);
  }
  canvas.PopClip();
}

void DrawResultBanner(Canvas& canvas, Rect area, const FeedSnapshot& feed, bool failed) {
  canvas.Text(ToUtf8(feed.title), {area.x, area.y, area.width, 30}, TextStyle::kBanner,
              failed ? kCoral : kCoolWhite);
  canvas.Text(ToUtf8(feed.detail), {area.x, area.y + 32, area.width, 22}, TextStyle::kHeading,
              failed ? kCoral : kIcy);
}

}  // namespace

void DrawTweakProgress(Canvas& canvas, Rect c, const StepScreenModel& m, InputRouter& router,
                       int step) {
  const FeedSnapshot& feed = FeedFor(m, step);
  const StepState state = m.tune.state[static_cast<std::size_t>(step)];
  const bool done = IsEnded(state) && state == StepState::Finished;
  DrawResultBanner(canvas, {c.x, c.y, c.width, 60}, feed, false);
  int rowsDone = 0;
  for (const TweakRow& r : feed.rows) rowsDone += (r.state == 2 || r.state == 3) ? 1 : 0;
  const std::string progress =
      feed.rows.empty() ? std::string("Preparing…")
                        : std::to_string(rowsDone) + " / " + std::to_string(feed.rows.size());
  canvas.Text(TweakSummary(kStepNames[static_cast<std::size_t>(step)], feed.rows, done),
              {c.x, c.y + 66, c.width / 2, 22}, TextStyle::kHeading, kCoolWhite);
  canvas.Text(progress, {c.x + c.width / 2, c.y + 66, c.width / 2, 22}, TextStyle::kNumbers, kIcy,
              Align::kTrailing);
  DrawProgressBar(canvas, {c.x, c.y + 94, c.width, 6}, CardProgress(feed.fraction, feed.rows),
                  m.seconds);
  const float listTop = c.y + 112;
  const float listHeight = c.height - 112 - kButtonHeight - 80;
  DrawRows(canvas, {c.x, listTop, c.width * 0.62f, listHeight}, feed, m.stepRows, router);
  DrawLines(canvas, {c.x + c.width * 0.64f, listTop, c.width * 0.36f, listHeight}, feed);
  std::string status;
  if (!done) {
    status = feed.detail.empty() ? "Writing settings." : ToUtf8(feed.detail);
  } else if (m.stage == Stage::AfterburnerDone && m.driverAfterAfterburner) {
    status =
        "Complete. A later driver install may have cleared the curve. Run this step again "
        "if the overclock is gone.";
  } else {
    status = "Complete.";
  }
  canvas.Text(status, {c.x, c.Bottom() - kButtonHeight - 60, c.width, 44}, TextStyle::kBody, kIcy);
  if (done) {
    DrawButton(canvas, router, {c.x, c.Bottom() - kButtonHeight, 180, kButtonHeight}, "Continue",
               kPrimary, ButtonKind::kPrimary);
  } else {
    DrawButton(canvas, router, {c.x, c.Bottom() - kButtonHeight, 140, kButtonHeight}, "Stop", kStop,
               ButtonKind::kDanger, kControlNeverDefault);
  }
}

}  // namespace gui::screens
