// The Measure screen's charts: the window feeds each frame's copy of the Measure feed in;
// the samples are counted here, on the window thread, so the measurement's own AddSample
// stays a copy into a ring. Each panel draws itself from its own file under charts/; this
// places them.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "gui/canvas.h"
#include "gui/chart_data.h"
#include "gui/charts/sweep_easing.h"
#include "gui/shared_state.h"

namespace gui {

class MeasureCharts {
 public:
  MeasureCharts();
  // Takes the samples and lists a snapshot brought since the last call; a reset of the
  // feed (a new run) starts the charts again.
  void Take(const FeedSnapshot& feed);
  const ChartSnapshot& Snapshot() const { return *snapshot_; }
  // Eases the Sweep and Verification values `dt` seconds toward `feed`'s lists; true while
  // something still moves.
  bool Advance(const FeedSnapshot& feed, double dt);
  bool Moving() const { return moving_; }
  const charts::SweepEasing& Shown() const { return shown_; }
  // Changes whenever the lattice cells or statistics of the snapshot may have.
  std::uint64_t LatticeVersion() const { return latticeVersion_; }

 private:
  std::unique_ptr<ChartData> data_;
  std::unique_ptr<ChartSnapshot> snapshot_;
  charts::SweepEasing shown_;
  bool moving_ = false;
  std::uint64_t resets_ = ~0ull;
  std::int32_t pass_ = 0;
  std::size_t finalists_ = 0;
  std::int32_t verifyActive_ = -2;
  std::array<std::uint64_t, 4> latticeKey_{};
  std::uint64_t latticeVersion_ = 0;
};

// The lattice sources the window can draw: this run's samples, and Home's last saved scan.
inline constexpr int kLiveLattice = 0;
inline constexpr int kLastScanLattice = 1;
inline constexpr int kLatticeSources = 2;

// What the run has chosen, once it has, and the moment it is drawn at.
struct PanelsMoment {
  std::uint32_t selected = 0;  // 100-ns units
  float celebration = 0;       // Measure's finish celebration
  double seconds = 0;          // the window's clock
};

// Draws the panels in `area` from the charts and the feed's lists: Live, Histogram, Sweep and
// Verification, and the live Lattice above the Candidate beside them.
void DrawMeasurePanels(Canvas& canvas, Rect area, const MeasureCharts& charts,
                       const FeedSnapshot& feed, const PanelsMoment& moment = {});

}  // namespace gui
