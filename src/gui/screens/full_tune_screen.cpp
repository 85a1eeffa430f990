#include "gui/screens/full_tune_screen.h"

#include <utility>
#include <vector>

#include "gui/card_layout.h"
#include "gui/driver_flow.h"
#include "gui/measure_charts.h"
#include "gui/screens/driver_screen.h"
#include "gui/screens/step_screen_parts.h"
#include "gui/step_policy.h"
#include "gui/step_texts.h"
#include "support/utf.h"

namespace gui::screens {

using namespace gui::palette;
using support::ToUtf8;

namespace {

// Below this the panels' labels would overlap: a smaller Measure card lists output lines.
constexpr float kCardPanelsMinWidth = 360, kCardPanelsMinHeight = 220;

void DrawStepCard(Canvas& canvas, Rect r, const StepScreenModel& m, InputRouter& router, int step) {
  const FeedSnapshot& feed = FeedFor(m, step);
  const StepState s = m.tune.state[static_cast<std::size_t>(step)];
  DrawCard(canvas, r, s == StepState::Failed);
  const Rect in{r.x + 16, r.y + 12, r.width - 32, r.height - 24};
  canvas.Text(ToUtf8(BannerTitle(step)), {in.x, in.y, in.width, 22}, TextStyle::kHeading,
              kCoolWhite);
  canvas.Text(s == StepState::Waiting ? "waiting" : "running", {in.x, in.y, in.width, 22},
              TextStyle::kLabel, kIcy, Align::kTrailing, Align::kCenter);
  canvas.Text(ToUtf8(feed.detail), {in.x, in.y + 28, in.width, 40}, TextStyle::kSmall, kIcy);
  DrawProgressBar(canvas, {in.x, in.y + 74, in.width, 6}, CardProgress(feed.fraction, feed.rows),
                  m.seconds);
  // The Measure card shows the measurement's panels where they fit, like its own screen.
  const Rect middle{in.x, in.y + 88, in.width, in.height - 88 - 40};
  if (step == static_cast<int>(StepIndex::Measure) && m.charts != nullptr &&
      middle.width >= kCardPanelsMinWidth && middle.height >= kCardPanelsMinHeight) {
    DrawMeasurePanels(canvas, middle, *m.charts, feed, {0, 0, m.seconds});
  } else {
    DrawLines(canvas, {in.x, in.y + 88, in.width, in.height - 88 - 34}, feed);
  }
  DrawButton(canvas, router, {in.Right() - 100, in.Bottom() - 30, 100, 30}, "Stop",
             kCardStopFirst + step, ButtonKind::kDanger, kControlNeverDefault);
}

}  // namespace

void DrawFullTune(Canvas& canvas, Rect c, const StepScreenModel& m, InputRouter& router) {
  enum Kind { kStep, kPrepareCard, kDriverCard, kAfterburnerCard };
  std::vector<std::pair<Kind, int>> cards;
  int measureIndex = -1;
  for (int i = 0; i < kStepCount; ++i) {
    if (!IsBusy(m.tune.state[static_cast<std::size_t>(i)])) continue;
    if (i == static_cast<int>(StepIndex::Measure)) measureIndex = static_cast<int>(cards.size());
    cards.push_back({kStep, i});
  }
  const StepState prep = m.tune.At(StepIndex::Prepare);
  if ((prep == StepState::Failed || prep == StepState::Stopped) && !m.tune.prepareSettled) {
    cards.push_back({kPrepareCard, 0});
  }
  if (FlowWaitsForUser(m.tune.flow) && !IsBusy(m.tune.At(StepIndex::GpuClean))) {
    cards.push_back({kDriverCard, 0});
  }
  if (m.tune.afterburnerOffered && !IsBusy(m.tune.At(StepIndex::Afterburner))) {
    cards.push_back({kAfterburnerCard, 0});
  }
  if (cards.empty()) {
    canvas.Text("Starting the next step…", c, TextStyle::kLead, kIcy);
    return;
  }
  const std::vector<Rect> rects = LayoutCards(c, static_cast<int>(cards.size()), measureIndex);
  for (std::size_t k = 0; k < cards.size(); ++k) {
    const Rect& r = rects[k];
    const Rect in{r.x + 16, r.y + 12, r.width - 32, r.height - 24};
    switch (cards[k].first) {
      case kStep:
        DrawStepCard(canvas, r, m, router, cards[k].second);
        break;
      case kPrepareCard:
        DrawCard(canvas, r, true);
        canvas.Text("The restore point runs first. Nothing else starts until it finishes.",
                    {in.x, in.y, in.width, 60}, TextStyle::kBody, kCoolWhite);
        ButtonRow(canvas, router, {in.x, in.Bottom() - kButtonHeight, in.width, 0},
                  {{"Retry restore point", kPrepareRetry, ButtonKind::kPrimary, 0},
                   {"Continue anyway", kPrepareContinue, ButtonKind::kSecondary, 0}});
        break;
      case kDriverCard:
        DrawCard(canvas, r);
        canvas.Text("GPU CLEAN", {in.x, in.y, in.width, 22}, TextStyle::kHeading, kCoolWhite);
        DrawDriverDecision(canvas, {in.x, in.y + 28, in.width, in.height - 28}, m, router, true);
        break;
      case kAfterburnerCard:
        DrawCard(canvas, r);
        canvas.Text("AFTERBURNER", {in.x, in.y, in.width, 22}, TextStyle::kHeading, kCoolWhite);
        Paragraph(canvas, {in.x, in.y + 28, in.width, 0},
                  "Afterburner downloads, scans the GPU, applies the curve, and saves it for the "
                  "next startup. This takes about 30 minutes.",
                  80);
        ButtonRow(canvas, router, {in.x, in.Bottom() - kButtonHeight, in.width, 0},
                  {{"Start Afterburner", kAfterburnerStart, ButtonKind::kPrimary, 0},
                   {"Not now", kAfterburnerDecline, ButtonKind::kSecondary, 0}});
        break;
    }
  }
}

}  // namespace gui::screens
