// The Candidate panel: the statistics of the period being measured, as the measurement
// ranks it, or of the finalist the run selected once it has.
#pragma once

#include "gui/canvas.h"
#include "gui/charts/panels_view.h"

namespace gui::charts {

void DrawCandidatePanel(Canvas& canvas, Rect panel, const PanelsView& view);

}  // namespace gui::charts
