// A tweak step running and done: its rows, its output and its status.
#pragma once

#include "gui/canvas.h"
#include "gui/input_router.h"
#include "gui/screens/step_screens.h"

namespace gui::screens {

void DrawTweakProgress(Canvas& canvas, Rect c, const StepScreenModel& m, InputRouter& router,
                       int step);

}  // namespace gui::screens
