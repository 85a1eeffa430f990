// What the measurement panels draw from in one frame: the window's chart copy, the Measure
// feed's lists, their eased display values, and what the run selected once it has.
#pragma once

#include <cstdint>

#include "gui/chart_data.h"
#include "gui/charts/sweep_easing.h"
#include "gui/shared_state.h"

namespace gui::charts {

struct PanelsView {
  const ChartSnapshot& charts;
  const FeedSnapshot& feed;
  const SweepEasing& shown;
  std::uint32_t selected = 0;  // 100-ns units; 0 until the run has chosen
  float celebration = 0;       // Measure's finish celebration, 0 none, rising to 1
  double seconds = 0;          // the window's clock
};

}  // namespace gui::charts
