#include "gui/charts/verification_panel.h"

#include <algorithm>

#include "gui/chart_geometry.h"
#include "gui/charts/chart_panel.h"

namespace gui::charts {
namespace {

using namespace gui::palette;

constexpr LegendEntry kLegend[] = {{"score (mean + stdev)", kElectric, Swatch::kBox}};
constexpr float kGap = 6;

}  // namespace

void DrawVerificationPanel(Canvas& canvas, Rect panel, const PanelsView& view) {
  const FeedSnapshot& feed = view.feed;
  const Rect in = DrawPanelFrame(
      canvas, panel, {"Verification", "interleaved re-measure of the leading candidates", "", 0});
  const std::size_t n = feed.finalists.size();
  if (n == 0 || view.shown.Finalists().size() != n) {
    canvas.Text(
        "Top candidates are re-measured in interleaved rounds under the same load. The lowest "
        "verified score at or above the safety margin is selected.",
        in, TextStyle::kBody, kIcy);
    return;
  }
  double largest = 0;
  for (const CandidateView& c : feed.finalists) largest = std::max(largest, c.score);
  const float labelW = canvas.MeasureText("0.0000 ms", TextStyle::kSmallNumbers).width + 4;
  const float valueW = canvas.MeasureText("0.0000", TextStyle::kSmallNumbers).width + 4;
  const float statsW = canvas.MeasureText("100.0%  n=10000", TextStyle::kSmallNumbers).width + 4;
  const float barX = in.x + labelW + kGap;
  const float barMax = std::max(in.Right() - statsW - valueW - 2 * kGap - barX, 0.0f);
  const float rowH = std::min(22.0f, (in.height - kLegendHeight - 4) / static_cast<float>(n));
  const std::uint32_t target = feed.verifyTarget;
  for (std::size_t i = 0; i < n; ++i) {
    const CandidateView& c = feed.finalists[i];
    const float y = in.y + static_cast<float>(i) * rowH;
    const bool selected = view.selected != 0 && c.requested == view.selected;
    const bool below = target != 0 && c.requested < target;
    const Color text = below ? kIcy : kCoolWhite;
    canvas.Text(Format("%.4f ms", c.requested / 10000.0), {in.x, y, labelW, rowH},
                TextStyle::kSmallNumbers, text, Align::kLeading, Align::kCenter);
    const float shownScore = static_cast<float>(view.shown.Finalists()[i].score);
    const Rect bar{barX, y + 3, barMax * BarFraction(shownScore, largest),
                   std::max(rowH - 6, 1.0f)};
    if (selected) {
      canvas.FillRoundedRect({in.x - 4, y, in.width + 8, rowH}, 4, WithAlpha(kElectric, 0.25f));
      canvas.OutlineRoundedRect({in.x - 4, y, in.width + 8, rowH}, 4, kCoolWhite, 1);
    } else if (static_cast<std::int32_t>(i) == feed.verifyActive) {
      canvas.OutlineRoundedRect({barX - 2, y + 1, barMax + 4, rowH - 2}, 3, kIcy, 1);
    }
    if (c.hasData && bar.width > 0.5f) {
      canvas.FillRect(bar, below ? WithAlpha(kSteel, 0.8f) : (selected ? kIcy : kElectric));
    }
    if (!c.hasData) continue;
    const float valueX = barX + barMax + kGap;
    canvas.Text(Format("%.4f", c.score), {valueX, y, valueW, rowH}, TextStyle::kSmallNumbers, text,
                Align::kTrailing, Align::kCenter);
    const std::uint32_t samples = c.loop.count + c.idle.count;
    canvas.Text(below ? std::string("below target")
                      : Format("%.1f%%  n=%.0f", c.loop.latePct, static_cast<double>(samples)),
                {valueX + valueW + kGap, y, statsW, rowH}, TextStyle::kSmallNumbers, kIcy,
                Align::kLeading, Align::kCenter);
  }
  DrawLegend(canvas, {in.x, in.Bottom() - kLegendHeight, in.width, kLegendHeight}, kLegend);
}

}  // namespace gui::charts
