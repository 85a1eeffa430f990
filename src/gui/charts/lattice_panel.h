// The Lattice panel: the live 3D picture of every wake by miss rate and latency, in the
// largest centred square of the panel, or why the device cannot draw it.
#pragma once

#include "gui/canvas.h"
#include "gui/charts/panels_view.h"

namespace gui::charts {

void DrawLatticePanel(Canvas& canvas, Rect panel, const PanelsView& view, int source);

}  // namespace gui::charts
