#include "gui/charts/lattice_panel.h"

#include <algorithm>

#include "gui/charts/chart_panel.h"
#include "gui/panel_texts.h"
#include "support/utf.h"

namespace gui::charts {
namespace {

// What the lattice's picture holds: the pass it belongs to and how many wakes it counts.
std::string LatticeNote(const PanelsView& view) {
  LatticePhase phase;
  phase.sweepSeen = !view.feed.sweep.candidates.empty();
  phase.verifying = !view.feed.finalists.empty();
  phase.pass = view.feed.sweep.pass;
  phase.passCount = view.feed.sweep.passCount;
  phase.samples = view.charts.totals.histogramCount;
  phase.late = view.charts.totals.totalLate;
  return support::ToUtf8(LatticeSubtitle(phase));
}

}  // namespace

void DrawLatticePanel(Canvas& canvas, Rect panel, const PanelsView& view, int source) {
  const Rect in = DrawPanelFrame(canvas, panel, {"Lattice", LatticeNote(view), "LATTICE", 96});
  const float side = std::min(in.width, in.height);
  if (side < 1) return;
  const Rect square{in.x + (in.width - side) / 2, in.y + (in.height - side) / 2, side, side};
  if (!canvas.DrawLattice(source, square)) {
    canvas.Text(kLatticeUnavailable, in, TextStyle::kSmall, palette::kIcy, Align::kCenter,
                Align::kCenter);
  }
}

}  // namespace gui::charts
