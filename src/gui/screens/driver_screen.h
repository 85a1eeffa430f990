// GPU Clean's driver flow: the offer, the download, the install.
#pragma once

#include "gui/canvas.h"
#include "gui/input_router.h"
#include "gui/screens/step_screens.h"

namespace gui::screens {

// The flow's text and buttons; shared by the GPU Clean screen and the full tune's card.
void DrawDriverDecision(Canvas& canvas, Rect c, const StepScreenModel& m, InputRouter& router,
                        bool withSkip);

}  // namespace gui::screens
