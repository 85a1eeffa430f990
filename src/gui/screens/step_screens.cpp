#include "gui/screens/step_screens.h"

#include "gui/screens/confirm_screen.h"
#include "gui/screens/driver_screen.h"
#include "gui/screens/full_tune_screen.h"
#include "gui/screens/measure_screen.h"
#include "gui/screens/result_screen.h"
#include "gui/screens/review_screen.h"
#include "gui/screens/step_failure_screen.h"
#include "gui/screens/step_screen_parts.h"
#include "gui/screens/tweak_progress_screen.h"
#include "gui/screens/welcome_screen.h"

namespace gui::screens {

int StepOfStage(Stage stage) {
  const auto s = static_cast<int>(stage);
  if (s >= 1 && s <= 4) return 0;
  if (s >= 5 && s <= 8) return 1;
  if (s >= 9 && s <= 11) return 2;
  if (s >= 12 && s <= 15) return 3;
  if (s == 16) return 4;
  if (s >= 17 && s <= 20) return 5;
  if (s >= 21 && s <= 24) return 6;
  if (s >= 25 && s <= 28) return 7;
  if (s >= 29 && s <= 32) return 8;
  return -1;
}

PageHeading PageHeadingOf(Stage stage) {
  const int step = StepOfStage(stage);
  if (step >= 0) return {kStepNames[static_cast<std::size_t>(step)], Subtitle(step)};
  switch (stage) {
    case Stage::Review:
      return {"Review", "BIOS, then restart"};
    case Stage::Health:
      return {"Health", "live settings"};
    case Stage::Home:
      return {"Home", "functions and live tweaks"};
    case Stage::FullTune:
      return {"Full tune", "selected steps, together"};
    default:
      return {"Welcome", "Thank you for using Veltrane"};
  }
}

void DrawStepScreen(Canvas& canvas, Rect content, const StepScreenModel& m, InputRouter& router) {
  const int step = StepOfStage(m.stage);
  switch (m.stage) {
    case Stage::Welcome:
      return DrawWelcome(canvas, content, m, router);
    case Stage::Review:
      return DrawReview(canvas, content, m, router);
    case Stage::Home:
      return;  // the window draws Home with what it keeps of the machine
    case Stage::FullTune:
      return DrawFullTune(canvas, content, m, router);
    case Stage::GpuClean:
      return DrawDriverDecision(
          canvas,
          {content.x, content.y, std::min(content.width, 900.0f), std::min(content.height, 420.0f)},
          m, router, true);
    case Stage::MeasureRunning:
      return DrawMeasureRunning(canvas, content, m, router);
    case Stage::MeasureFailed:
    case Stage::MeasureStopped:
      return DrawMeasureFailed(canvas, content, m, router);
    case Stage::MeasureDone:
    case Stage::HoldRunning:
    case Stage::HoldDone:
    case Stage::HoldFailed:
      return DrawResult(canvas, content, m, router);
    case Stage::PrepareConfirm:
    case Stage::CpuConfirm:
    case Stage::GpuConfirm:
    case Stage::AfterburnerConfirm:
    case Stage::MemoryConfirm:
    case Stage::StorageConfirm:
      return DrawConfirm(canvas, content, m, router);
    case Stage::PrepareFailed:
    case Stage::CpuFailed:
    case Stage::GpuFailed:
    case Stage::AfterburnerFailed:
    case Stage::MemoryFailed:
    case Stage::StorageFailed:
      return DrawFailure(canvas, content, m, router, step);
    default:
      if (step >= 0) return DrawTweakProgress(canvas, content, m, router, step);
      return;
  }
}

}  // namespace gui::screens
