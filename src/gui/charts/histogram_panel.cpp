#include "gui/charts/histogram_panel.h"

#include <algorithm>

#include "gui/chart_rules.h"
#include "gui/charts/chart_panel.h"

namespace gui::charts {
namespace {

using namespace gui::palette;

constexpr float kRowHeight = 14;

}  // namespace

void DrawHistogramPanel(Canvas& canvas, Rect panel, const PanelsView& view) {
  const ChartTotals& t = view.charts.totals;
  const Rect in = DrawPanelFrame(
      canvas, panel,
      {"Histogram", Format("%.0f late of %.0f", t.totalLate, t.histogramCount), "", 0});
  const std::uint32_t peak = *std::max_element(t.histogram.begin(), t.histogram.end());
  if (peak == 0) {
    canvas.Text("waiting for samples…", in, TextStyle::kSmall, kIcy, Align::kCenter,
                Align::kCenter);
    return;
  }
  const Rect plot{in.x, in.y, in.width, std::max(in.height - kRowHeight - 2, 0.0f)};
  const float w = plot.width / kHistogramBins;
  for (int b = 0; b < kHistogramBins; ++b) {
    const float h = plot.height * static_cast<float>(t.histogram[static_cast<std::size_t>(b)]) /
                    static_cast<float>(peak);
    if (h < 0.5f) continue;
    canvas.FillRect(
        {plot.x + static_cast<float>(b) * w, plot.Bottom() - h, std::max(w - 1, 1.0f), h},
        kElectric);
  }
  // The overshoot under the bins, in ms: their ends and the whole milliseconds between.
  for (double ms : {-0.05, 0.5, 1.2}) {
    const float x =
        plot.x + plot.width * static_cast<float>((ms - kHistogramLowMs) / kHistogramSpanMs);
    const Align align = ms < 0 ? Align::kLeading : (ms > 1 ? Align::kTrailing : Align::kCenter);
    const float left = align == Align::kLeading ? x : (align == Align::kTrailing ? x - 60 : x - 30);
    canvas.Text(Format(ms > 1 ? "%+.2f ms" : "%+.2f", ms),
                {left, plot.Bottom() + 2, 60, kRowHeight}, TextStyle::kSmallNumbers, kIcy, align,
                Align::kCenter);
  }
}

}  // namespace gui::charts
