// The Histogram panel: how this pass's overshoots fall from -0.05 to 1.2 ms.
#pragma once

#include "gui/canvas.h"
#include "gui/charts/panels_view.h"

namespace gui::charts {

void DrawHistogramPanel(Canvas& canvas, Rect panel, const PanelsView& view);

}  // namespace gui::charts
