// The chosen period after Measure, and the boot service Hold installs for it.
#pragma once

#include "gui/canvas.h"
#include "gui/input_router.h"
#include "gui/screens/step_screens.h"

namespace gui::screens {

void DrawResult(Canvas& canvas, Rect c, const StepScreenModel& m, InputRouter& router);

}  // namespace gui::screens
