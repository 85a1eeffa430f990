// The Sweep panel: every candidate period's overshoot statistics as series over the grid,
// the late share behind them, the target, the boundary of clean candidates, the leading
// one, and once the run has chosen, the SELECTED banner.
#pragma once

#include "gui/canvas.h"
#include "gui/charts/panels_view.h"

namespace gui::charts {

void DrawSweepPanel(Canvas& canvas, Rect panel, const PanelsView& view);

// The banner's look at a moment: its width as a share of the settled width (pops past 1,
// then settles) and the glow behind it (pulsing while the celebration rises).
struct BannerLook {
  double scale = 1, glow = 0;
};
BannerLook SelectedBannerLook(float celebration, double seconds);

}  // namespace gui::charts
