/*
 * Draws the screen for a tweak step that ended failed or stopped. The heading comes from the
 * step's entry in m.tune.state, while the message, follow-up and retry label are picked from
 * m.stage. Blocks stack downward through Paragraph's returned y, and the newest output lines fill
 * whatever height is left above the button row.
 */
#include "gui/screens/step_failure_screen.h"

#include <algorithm>
#include <string>

#include "gui/screens/step_screen_parts.h"
#include "gui/step_policy.h"
#include "support/utf.h"

namespace gui::screens {

using namespace gui::palette;
using support::ToUtf8;

void DrawFailure(Canvas& canvas, Rect c, const StepScreenModel& m, InputRouter& router, int step) {
  // step must be a valid index into m.tune.state; DrawStepScreen passes StepOfStage(m.stage).
  const bool stopped = m.tune.state[static_cast<std::size_t>(step)] == StepState::Stopped;
  canvas.Text(ToUtf8(StepEndHeading(stopped)), {c.x, c.y, c.width, 34}, TextStyle::kBanner, kCoral);
  std::string message, followUp, retry = "Retry";
  // serviceState == 1 selects a different text pair from TweakFailureTexts, which only the CPU and
  // GPU cases ask for.
  const bool serviceHolding = FeedFor(m, step).system.serviceState == 1;
  switch (m.stage) {
    case Stage::PrepareFailed:
      message = "Restore point could not be created. System Protection may be off.";
      break;
    case Stage::CpuFailed:
    case Stage::GpuFailed: {
      const bool gpu = m.stage == Stage::GpuFailed;
      const FailureTexts t = TweakFailureTexts(gpu, serviceHolding);
      message = ToUtf8(t.message);
      followUp = ToUtf8(t.followUp);
      retry = gpu ? "Retry GPU" : "Retry PPM";
      break;
    }
    case Stage::AfterburnerFailed:
      message = "Afterburner failed - see the log. The GPU driver settings are unchanged.";
      break;
    case Stage::MemoryFailed:
      message = "Memory tweaks failed - see the log. Earlier writes are still in place.";
      break;
    // StorageFailed, and any stage not listed above, ends up here.
    default:
      message = "Storage tweaks failed - see the log. Retry, or skip to Review.";
      break;
  }
  // Paragraph returns top plus height plus kGap: the message at c.y+48 with height 48 puts the
  // next block at c.y+108, and a 44 px follow-up moves it to c.y+164.
  float y = Paragraph(canvas, {c.x, c.y + 48, std::min(c.width, 820.0f), 0}, message, 48,
                      TextStyle::kLead, kCoolWhite);
  if (!followUp.empty())
    y = Paragraph(canvas, {c.x, y, std::min(c.width, 820.0f), 0}, followUp, 44);
  DrawLines(canvas, {c.x, y, c.width, c.Bottom() - y - kButtonHeight - 20}, FeedFor(m, step));
  ButtonRow(canvas, router, {c.x, c.Bottom() - kButtonHeight, c.width, 0},
            {{retry, kPrimary, ButtonKind::kPrimary, 0},
             {m.stage == Stage::PrepareFailed ? "Continue anyway" : "Skip", kSkip,
              ButtonKind::kSecondary, 0}});
}

}  // namespace gui::screens
