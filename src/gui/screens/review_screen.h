// Review: the BIOS settings to set by hand, and the restart panel.
#pragma once

#include "gui/canvas.h"
#include "gui/input_router.h"
#include "gui/screens/step_screens.h"

namespace gui::screens {

void DrawReview(Canvas& canvas, Rect c, const StepScreenModel& m, InputRouter& router);

}  // namespace gui::screens
