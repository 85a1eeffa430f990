#include "gui/charts/sweep_panel.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "gui/chart_rules.h"
#include "gui/charts/chart_panel.h"
#include "gui/panel_texts.h"

namespace gui::charts {
namespace {

using namespace gui::palette;

constexpr float kAxisWidth = 40;   // "+0.25" and a gap
constexpr float kScaleWidth = 34;  // "100%" and a gap
constexpr float kRowHeight = 14;
constexpr double kBottomMs = -0.04;
constexpr float kBannerHeight = 24;

struct Series {
  LegendEntry legend;
  double ShownCandidate::*value;
};
constexpr Series kSeries[] = {
    {{"mean (loop)", kElectric, Swatch::kLine}, &ShownCandidate::loopMean},
    {{"median", kIcy, Swatch::kLine}, &ShownCandidate::median},
    {{"mean (idle)", kSteel, Swatch::kLine}, &ShownCandidate::idleMean},
    {{"score", kCoolWhite, Swatch::kLine}, &ShownCandidate::score},
};

struct Plot {
  Rect area;
  std::size_t count;
  double top;
  float X(std::size_t i) const {
    return area.x + area.width * (static_cast<float>(i) + 0.5f) / static_cast<float>(count);
  }
  float Y(double ms) const {
    const double share = ClampToRange((ms - kBottomMs) / (top - kBottomMs), 0.0, 1.0);
    return area.Bottom() - static_cast<float>(share) * area.height;
  }
};

// A step for the ms axis that keeps its labels at least two rows apart.
double AxisStep(const Plot& p) {
  for (double step : {0.05, 0.1, 0.25, 0.5, 1.0, 2.0, 5.0, 10.0, 25.0}) {
    if (p.area.height * step / (p.top - kBottomMs) >= 2 * kRowHeight) return step;
  }
  return 50.0;
}

void DrawAxes(Canvas& canvas, const Plot& p, const std::vector<CandidateView>& list) {
  const Rect& a = p.area;
  const double step = AxisStep(p);
  std::vector<AxisLabel> msLabels;
  for (double ms = 0; ms <= p.top; ms += step) {
    const float y = p.Y(ms);
    canvas.Line({a.x, y}, {a.Right(), y}, kSteel, 1, 0.35f);
    msLabels.push_back({y, Format("%+.2f", ms)});
  }
  DrawAxisLabels(canvas, {a.x - kAxisWidth, a.y, kAxisWidth - 4, a.height}, msLabels,
                 Align::kTrailing);
  canvas.Text("ms", {a.x - kAxisWidth, a.y - kRowHeight - 2, kAxisWidth - 4, kRowHeight},
              TextStyle::kSmallNumbers, kIcy, Align::kTrailing, Align::kCenter);
  // The late share runs 0 .. 100 % up the same height, on the right.
  canvas.Text("late %", {a.Right() - 60, a.y - kRowHeight - 2, 60 + kScaleWidth, kRowHeight},
              TextStyle::kSmallNumbers, kIcy, Align::kTrailing, Align::kCenter);
  std::vector<AxisLabel> lateLabels;
  for (int pct : {0, 50, 100}) {
    lateLabels.push_back(
        {a.Bottom() - a.height * static_cast<float>(pct) / 100, Format("%.0f%%", pct)});
  }
  DrawAxisLabels(canvas, {a.Right() + 4, a.y, kScaleWidth - 4, a.height}, lateLabels,
                 Align::kLeading);
  const float labelWidth = canvas.MeasureText("0.000", TextStyle::kSmallNumbers).width;
  const int stride = LabelStride(a.width / static_cast<float>(p.count), labelWidth);
  for (std::size_t i = 0; i < p.count; i += static_cast<std::size_t>(stride)) {
    const float x = p.X(i);
    canvas.Text(Format("%.3f", list[i].requested / 10000.0),
                {x - labelWidth / 2 - 2, a.Bottom() + 3, labelWidth + 4, kRowHeight},
                TextStyle::kSmallNumbers, kIcy, Align::kCenter, Align::kCenter);
  }
}

void DrawLateShares(Canvas& canvas, const Plot& p, const std::vector<CandidateView>& list,
                    const std::vector<ShownCandidate>& shown) {
  const float w = std::max(1.0f, p.area.width / static_cast<float>(p.count) * 0.6f);
  for (std::size_t i = 0; i < p.count; ++i) {
    if (!list[i].hasData || list[i].loop.latePct <= 0) continue;
    const float h =
        p.area.height * static_cast<float>(ClampToRange(list[i].loop.latePct / 100, 0.0, 1.0));
    canvas.FillRect({p.X(i) - w / 2, p.area.Bottom() - h, w, h},
                    WithAlpha(kCoral, 0.22f * static_cast<float>(shown[i].appear)));
  }
}

// One series through the candidates that have data; it breaks where one has none, and the
// merged curve stands in for the score once the passes are merged.
void DrawSeries(Canvas& canvas, const Plot& p, const std::vector<CandidateView>& list,
                const std::vector<ShownCandidate>& shown, const std::vector<double>& smoothed,
                const Series& series) {
  const bool merged = series.value == &ShownCandidate::score && smoothed.size() == p.count;
  std::vector<Point> curve;
  const auto flush = [&] {
    if (curve.size() >= 2) canvas.Polyline(curve, series.legend.color, merged ? 2.5f : 1.5f);
    curve.clear();
  };
  for (std::size_t i = 0; i < p.count; ++i) {
    const double v = merged ? smoothed[i] : shown[i].*series.value;
    if (!list[i].hasData || shown[i].appear <= 0 || !std::isfinite(v) || v > p.top) {
      flush();
      continue;
    }
    curve.push_back({p.X(i), p.Y(v)});
  }
  flush();
}

const CandidateView* At(const std::vector<CandidateView>& list, std::int32_t i) {
  return i >= 0 && static_cast<std::size_t>(i) < list.size() ? &list[static_cast<std::size_t>(i)]
                                                             : nullptr;
}

// The target, the boundary and the leading candidate: lines down the plot, and their labels
// stacked from `labelsTop` down so none covers another.
void DrawMarkers(Canvas& canvas, const Plot& p, float labelsTop, const SweepView& sweep,
                 const std::vector<ShownCandidate>& shown) {
  struct Marker {
    std::int32_t index;
    std::string label;
    Color color;
    Stroke stroke;
  };
  std::vector<Marker> markers;
  const bool final = !sweep.smoothed.empty();
  if (const CandidateView* best = At(sweep.candidates, sweep.bestIndex)) {
    markers.push_back({sweep.bestIndex,
                       Format(final ? "best %.4f" : "leading %.4f", best->requested / 10000.0),
                       kCoolWhite, Stroke::kSolid});
  }
  if (const CandidateView* target = At(sweep.candidates, sweep.targetIndex)) {
    markers.push_back(
        {sweep.targetIndex,
         Format("target %.4f (+%.4f margin)", target->requested / 10000.0, sweep.margin / 10000.0),
         kCoolWhite, Stroke::kDotted});
  }
  if (At(sweep.candidates, sweep.firstCleanIndex) != nullptr) {
    markers.push_back({sweep.firstCleanIndex, "no missed ticks from here", kIcy, Stroke::kDashed});
  }
  std::vector<LabelWant> wants;
  for (const Marker& m : markers) {
    wants.push_back({p.X(static_cast<std::size_t>(m.index)),
                     canvas.MeasureText(m.label, TextStyle::kSmallNumbers).width + 2});
  }
  const std::vector<Rect> boxes = StackLabels(
      wants, {p.area.x, labelsTop, p.area.width, p.area.Bottom() - labelsTop}, kRowHeight);
  for (std::size_t k = 0; k < markers.size(); ++k) {
    const Marker& m = markers[k];
    const auto i = static_cast<std::size_t>(m.index);
    const float x = p.X(i);
    if (m.stroke == Stroke::kSolid) {
      const float y = p.Y(shown[i].score);
      canvas.OutlineRoundedRect({x - 5, y - 5, 10, 10}, 5, m.color, 1.5f);
    } else {
      canvas.Line({x, p.area.y}, {x, p.area.Bottom()}, m.color, 1, 0.8f, m.stroke);
    }
    if (boxes[k].width <= 0) continue;
    // A dark plate under the label keeps it legible over the series.
    canvas.FillRect(boxes[k], WithAlpha(kNavy, 0.85f));
    canvas.Text(m.label, boxes[k], TextStyle::kSmallNumbers, m.color, Align::kLeading,
                Align::kCenter);
  }
}

// Returns where the plot continues below the banner.
float DrawSelectedBanner(Canvas& canvas, const Plot& p, const PanelsView& view) {
  const std::string text = Format("SELECTED %.4f ms", view.selected / 10000.0);
  const float textWidth = canvas.MeasureText(text, TextStyle::kHeading).width;
  const BannerLook look = SelectedBannerLook(view.celebration, view.seconds);
  const float settled = textWidth + 28;
  const float width = settled * static_cast<float>(look.scale);
  const float cx = p.area.x + p.area.width / 2;
  if (settled > p.area.width) return p.area.y;  // a plot too narrow for it shows the markers
  const Rect box{cx - width / 2, p.area.y + 2, width, kBannerHeight};
  if (look.glow > 0) {
    canvas.FillRoundedRect({box.x - 8, box.y - 6, box.width + 16, box.height + 12}, 12,
                           WithAlpha(kElectric, static_cast<float>(look.glow)));
  }
  canvas.FillRoundedRect(box, 8, WithAlpha(kNavy, 0.92f));
  canvas.OutlineRoundedRect(box, 8, kIcy, 1.5f);
  canvas.Text(text, {cx - settled / 2, box.y, settled, box.height}, TextStyle::kHeading, kCoolWhite,
              Align::kCenter, Align::kCenter);
  return box.Bottom() + 4;
}

}  // namespace

BannerLook SelectedBannerLook(float celebration, double seconds) {
  if (!(celebration > 0 && celebration < 1)) return {};
  const double pulse = 0.5 + 0.5 * std::sin(5.0 * seconds);
  return {BannerPopScale(celebration), (1.0 - celebration) * (0.25 + 0.2 * pulse)};
}

void DrawSweepPanel(Canvas& canvas, Rect panel, const PanelsView& view) {
  const SweepView& sweep = view.feed.sweep;
  const Rect in =
      DrawPanelFrame(canvas, panel, {"Sweep", "overshoot vs requested resolution", "SWEEP", 120});
  const std::size_t n = sweep.candidates.size();
  if (n == 0 || view.shown.Sweep().size() != n) {
    canvas.Text("Measuring the untuned Sleep(1) baseline…", in, TextStyle::kSmall, kIcy,
                Align::kCenter, Align::kCenter);
    return;
  }
  const Plot p{{in.x + kAxisWidth, in.y + kRowHeight + 2,
                std::max(in.width - kAxisWidth - kScaleWidth, 1.0f),
                std::max(in.height - 2 * kRowHeight - kLegendHeight - 10, 1.0f)},
               n,
               view.shown.Maximum()};
  const std::vector<ShownCandidate>& shown = view.shown.Sweep();
  DrawAxes(canvas, p, sweep.candidates);
  DrawLateShares(canvas, p, sweep.candidates, shown);
  for (const Series& s : kSeries) {
    DrawSeries(canvas, p, sweep.candidates, shown, sweep.smoothed, s);
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (!sweep.candidates[i].hasData || shown[i].appear <= 0) continue;
    canvas.FillRect({p.X(i) - 1.5f, p.Y(shown[i].score) - 1.5f, 3, 3},
                    WithAlpha(kCoolWhite, static_cast<float>(shown[i].appear)));
  }
  // The banner takes the plot's top once the run has chosen; the markers' labels stack
  // below it.
  float labelsTop = p.area.y;
  if (view.selected != 0) labelsTop = DrawSelectedBanner(canvas, p, view);
  DrawMarkers(canvas, p, labelsTop, sweep, shown);
  LegendEntry legend[std::size(kSeries)];
  for (std::size_t i = 0; i < std::size(kSeries); ++i) legend[i] = kSeries[i].legend;
  DrawLegend(canvas, {p.area.x, in.Bottom() - kLegendHeight, p.area.width, kLegendHeight}, legend);
}

}  // namespace gui::charts
