// Measure running with its panels, and Measure failed or stopped.
#pragma once

#include "gui/canvas.h"
#include "gui/input_router.h"
#include "gui/screens/step_screens.h"

namespace gui::screens {

void DrawMeasureRunning(Canvas& canvas, Rect c, const StepScreenModel& m, InputRouter& router);
void DrawMeasureFailed(Canvas& canvas, Rect c, const StepScreenModel& m, InputRouter& router);

}  // namespace gui::screens
