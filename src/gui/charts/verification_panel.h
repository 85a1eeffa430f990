// The Verification panel: the finalists re-measured in interleaved rounds, one bar per
// finalist by score, the selected one highlighted and those below the target muted.
#pragma once

#include "gui/canvas.h"
#include "gui/charts/panels_view.h"

namespace gui::charts {

void DrawVerificationPanel(Canvas& canvas, Rect panel, const PanelsView& view);

}  // namespace gui::charts
