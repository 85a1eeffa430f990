// The Live panel: the newest Sleep(1) wakes as held steps on a -0.05 .. 1.25 ms axis, with
// the lines where a wake one, two or three ticks late would land.
#pragma once

#include "gui/canvas.h"
#include "gui/charts/panels_view.h"

namespace gui::charts {

void DrawLivePanel(Canvas& canvas, Rect panel, const PanelsView& view);

}  // namespace gui::charts
