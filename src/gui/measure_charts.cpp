#include "gui/measure_charts.h"

#include <algorithm>

#include "gui/charts/candidate_panel.h"
#include "gui/charts/histogram_panel.h"
#include "gui/charts/lattice_panel.h"
#include "gui/charts/live_panel.h"
#include "gui/charts/panels_view.h"
#include "gui/charts/sweep_panel.h"
#include "gui/charts/verification_panel.h"

namespace gui {
namespace {

constexpr float kGap = 12;
constexpr float kCandidateHeight = 196;
// Narrower than this, the Live trace takes the whole row.
constexpr float kHistogramMinRow = 520;
// Narrower than this, only the Live and Sweep panels are drawn.
constexpr float kAllPanelsMinWidth = 640;

}  // namespace

MeasureCharts::MeasureCharts()
    : data_(std::make_unique<ChartData>()), snapshot_(std::make_unique<ChartSnapshot>()) {}

void MeasureCharts::Take(const FeedSnapshot& feed) {
  if (feed.resets != resets_) {
    resets_ = feed.resets;
    data_->Reset();
    shown_.Reset();
    pass_ = 0;
    finalists_ = 0;
    verifyActive_ = -2;
  }
  for (const Sample& s : feed.newSamples) {
    data_->AddSample(s.requested, s.overshootMs, s.afterIdle, feed.elapsedSeconds);
  }
  if (feed.sweep.pass != pass_ && feed.sweep.pass > 0) {
    pass_ = feed.sweep.pass;
    data_->PublishSweep(pass_, feed.sweep.candidates);
  }
  if (!feed.finalists.empty() &&
      (feed.finalists.size() != finalists_ || feed.verifyActive != verifyActive_)) {
    finalists_ = feed.finalists.size();
    verifyActive_ = feed.verifyActive;
    data_->PublishVerify(feed.finalists);
  }
  data_->CopyInto(*snapshot_);
  // Cells change only with a sample or a cleared picture, the columns with a published list.
  const ChartSnapshot& now = *snapshot_;
  const std::array<std::uint64_t, 4> key = {now.feedEpoch, now.passEpoch, now.statsVersion,
                                            now.totals.sampleCount};
  if (key != latticeKey_) {
    latticeKey_ = key;
    ++latticeVersion_;
  }
}

bool MeasureCharts::Advance(const FeedSnapshot& feed, double dt) {
  moving_ = shown_.Advance(feed.sweep, feed.finalists, dt);
  return moving_;
}

void DrawMeasurePanels(Canvas& canvas, Rect area, const MeasureCharts& charts,
                       const FeedSnapshot& feed, const PanelsMoment& moment) {
  const charts::PanelsView view{charts.Snapshot(),  feed,          charts.Shown(), moment.selected,
                                moment.celebration, moment.seconds};
  if (area.width < kAllPanelsMinWidth) {
    // A full tune's small Measure card: the trace and the sweep side by side, large enough
    // to read.
    const float w = (area.width - kGap) / 2;
    charts::DrawLivePanel(canvas, {area.x, area.y, w, area.height}, view);
    charts::DrawSweepPanel(canvas, {area.x + w + kGap, area.y, w, area.height}, view);
    return;
  }
  // The lattice above the candidate in a column on the right; the flat charts in two rows
  // on the left, the histogram only where the row has room for it beside the Live trace.
  const float side = std::min(area.width * 0.32f, area.height);
  const float candidateH = std::min(kCandidateHeight, area.height / 2);
  const float latticeH = area.height - candidateH - kGap;
  charts::DrawLatticePanel(canvas, {area.Right() - side, area.y, side, latticeH}, view,
                           kLiveLattice);
  charts::DrawCandidatePanel(
      canvas, {area.Right() - side, area.y + latticeH + kGap, side, candidateH}, view);
  const float left = area.width - side - kGap;
  const float h = (area.height - kGap) / 2;
  const float liveW = left >= kHistogramMinRow ? (left - kGap) * 0.55f : left;
  charts::DrawLivePanel(canvas, {area.x, area.y, liveW, h}, view);
  if (left >= kHistogramMinRow) {
    charts::DrawHistogramPanel(canvas, {area.x + liveW + kGap, area.y, left - liveW - kGap, h},
                               view);
  }
  const float sweepW = (left - kGap) * 0.6f;
  charts::DrawSweepPanel(canvas, {area.x, area.y + h + kGap, sweepW, h}, view);
  charts::DrawVerificationPanel(
      canvas, {area.x + sweepW + kGap, area.y + h + kGap, left - sweepW - kGap, h}, view);
}

}  // namespace gui
