#include "gui/charts/live_panel.h"

#include <algorithm>
#include <vector>

#include "gui/chart_geometry.h"
#include "gui/chart_rules.h"
#include "gui/charts/chart_panel.h"
#include "support/utf.h"

namespace gui::charts {
namespace {

using namespace gui::palette;

constexpr float kAxisWidth = 38;  // "+1.00" in small numbers and a gap
constexpr float kRowHeight = 14;
constexpr LegendEntry kLegend[] = {
    {"back-to-back", kElectric, Swatch::kLine},
    {"after idle", kIcy, Swatch::kLine},
    {"missed a tick", kCoral, Swatch::kDot},
};

float YOf(const Rect& plot, double overshootMs) {
  return plot.Bottom() - LiveAxisY(overshootMs) * plot.height;
}

void DrawGrid(Canvas& canvas, const Rect& plot) {
  std::vector<AxisLabel> labels;
  for (int i = 0; i <= 4; ++i) {
    const double ms = 0.25 * i;
    const float y = YOf(plot, ms);
    canvas.Line({plot.x, y}, {plot.Right(), y}, kSteel, 1, 0.45f);
    labels.push_back({y, Format("%+.2f", ms)});
  }
  DrawAxisLabels(canvas, {plot.x - kAxisWidth, plot.y, kAxisWidth - 4, plot.height}, labels,
                 Align::kTrailing);
}

// Each tick line's label sits at the line's right end, above it; a label that would touch
// the one above it is left out (the lines are then only a few hundredths of a ms apart).
void DrawTickLines(Canvas& canvas, const Rect& plot, std::uint32_t period) {
  const TickLines lines = LiveTickLines(period);
  float lastLabelTop = plot.Bottom() + kRowHeight;
  for (int i = 0; i < lines.count; ++i) {
    const float y = YOf(plot, lines.overshootMs[static_cast<std::size_t>(i)]);
    const Color color = i == 0 ? kCoral : kIcy;
    canvas.Line({plot.x, y}, {plot.Right(), y}, color, 1, 0.7f, Stroke::kDashed);
    const std::string label = support::ToUtf8(TickLineLabel(i));
    const float top = y - kRowHeight;
    if (label.empty() || top < plot.y || top + kRowHeight > lastLabelTop) continue;
    canvas.Text(label, {plot.x, top, plot.width - 2, kRowHeight}, TextStyle::kSmall, color,
                Align::kTrailing, Align::kCenter);
    lastLabelTop = top;
  }
}

}  // namespace

void DrawLivePanel(Canvas& canvas, Rect panel, const PanelsView& view) {
  const Rect in = DrawPanelFrame(canvas, panel,
                                 {"Live", "Sleep(1) overshoot, held until the next wake", "", 0});
  if (view.charts.totals.sampleCount == 0) {
    canvas.Text("waiting for samples…", in, TextStyle::kSmall, kIcy, Align::kCenter,
                Align::kCenter);
    return;
  }
  const Rect plot{in.x + kAxisWidth, in.y + 4, std::max(in.width - kAxisWidth, 0.0f),
                  std::max(in.height - kLegendHeight - 10, 0.0f)};
  DrawGrid(canvas, plot);
  DrawTickLines(canvas, plot, view.charts.totals.latestPeriod);
  const LiveTrace trace = BuildLiveTrace(view.charts);
  for (int i = 0; i < trace.count; ++i) {
    const LiveStep& s = trace.steps[static_cast<std::size_t>(i)];
    const float y = plot.Bottom() - s.y * plot.height;
    const float x0 = plot.x + s.x0 * plot.width, x1 = plot.x + s.x1 * plot.width;
    canvas.Line({x0, y}, {x1, y}, s.afterIdle && !s.late ? kIcy : kElectric, 2);
    if (s.late) canvas.FillRoundedRect({(x0 + x1) / 2 - 2.5f, y - 2.5f, 5, 5}, 2.5f, kCoral);
  }
  DrawLegend(canvas, {plot.x, in.Bottom() - kLegendHeight, plot.width, kLegendHeight}, kLegend);
}

}  // namespace gui::charts
