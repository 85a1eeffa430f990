// A tweak step's confirm screen: what it changes, before it changes it.
#pragma once

#include "gui/canvas.h"
#include "gui/input_router.h"
#include "gui/screens/step_screens.h"

namespace gui::screens {

void DrawConfirm(Canvas& canvas, Rect c, const StepScreenModel& m, InputRouter& router);

}  // namespace gui::screens
