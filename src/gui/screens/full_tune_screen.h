// The full tune: a card per running step and per decision it waits for.
#pragma once

#include "gui/canvas.h"
#include "gui/input_router.h"
#include "gui/screens/step_screens.h"

namespace gui::screens {

void DrawFullTune(Canvas& canvas, Rect c, const StepScreenModel& m, InputRouter& router);

}  // namespace gui::screens
