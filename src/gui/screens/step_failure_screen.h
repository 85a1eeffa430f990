// A step that failed or was stopped: why, and Retry or Skip.
#pragma once

#include "gui/canvas.h"
#include "gui/input_router.h"
#include "gui/screens/step_screens.h"

namespace gui::screens {

void DrawFailure(Canvas& canvas, Rect c, const StepScreenModel& m, InputRouter& router, int step);

}  // namespace gui::screens
