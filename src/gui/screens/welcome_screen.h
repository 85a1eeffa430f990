// The selection: the steps to run, Measure's fidelity and Begin.
#pragma once

#include "gui/canvas.h"
#include "gui/input_router.h"
#include "gui/screens/step_screens.h"

namespace gui::screens {

void DrawWelcome(Canvas& canvas, Rect c, const StepScreenModel& m, InputRouter& router);

}  // namespace gui::screens
