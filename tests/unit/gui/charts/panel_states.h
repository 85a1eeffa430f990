// The Measure feed in each state the panels are drawn for, built by hand: before anything
// (empty), the first pass, a later sweep pass, the verification, and the run's selection.
#pragma once

#include <cstdint>

#include "gui/measure_charts.h"
#include "gui/shared_state.h"

namespace gui::charts {

enum class PanelState { kEmpty, kFirstPass, kSweep, kVerification, kSelected };

struct StatedCharts {
  FeedSnapshot feed;
  MeasureCharts charts;
  PanelsMoment moment;
};

// Five candidates 0.5000 .. 0.7000 ms; the best is 0.5500 ms, the target 0.6000 ms with a
// 0.0500 ms margin, and from 0.6500 ms no tick was missed. Wakes at 0.5 ms, one of them late.
inline void BuildState(PanelState state, StatedCharts& out) {
  SharedState source;
  const auto take = [&] {
    source.Snapshot(out.feed);
    out.charts.Take(out.feed);
  };
  if (state != PanelState::kEmpty) {
    SweepView sweep;
    sweep.pass = state == PanelState::kFirstPass ? 1 : 2;
    sweep.passCount = 3;
    for (int i = 0; i < 5; ++i) {
      CandidateView c;
      c.requested = static_cast<std::uint32_t>(5000 + 500 * i);
      c.hasData = state != PanelState::kFirstPass || i < 2;
      c.loop = {40, 0.10 + 0.01 * i, 0.12 + 0.01 * i, 0.05, 0.3, i >= 3 ? 0.0 : 12.5, 0};
      c.idle = {20, 0.20, 0.25, 0.08, 0.5, 50.0, 0};
      c.score = 0.17 + 0.01 * i;
      c.clean = i >= 3;
      sweep.candidates.push_back(c);
    }
    if (state != PanelState::kFirstPass) {
      sweep.bestIndex = 1;
      sweep.targetIndex = 2;
      sweep.firstCleanIndex = 3;
      sweep.margin = 500;
    }
    const bool verifying = state == PanelState::kVerification || state == PanelState::kSelected;
    if (verifying) {
      sweep.smoothed = {0.17, 0.18, 0.19, 0.20, 0.21};
      sweep.pass = sweep.passCount = 0;  // merged
    }
    source.ShowSweep(sweep, state == PanelState::kFirstPass ? 2 : 3);
    if (verifying) {
      source.ShowVerify({sweep.candidates[1], sweep.candidates[2], sweep.candidates[3]}, 1, 6000);
    }
    take();  // the phase starts its own picture; then its wakes
    for (double overshoot : {0.05, 0.12, 0.3, 0.9}) source.AddSample(5000, overshoot, false);
    source.AddSample(5000, 0.2, true);
  }
  take();
  if (state == PanelState::kSelected) out.moment.selected = 6000;
  out.charts.Advance(out.feed, 10);  // long enough for every value to arrive
}

}  // namespace gui::charts
