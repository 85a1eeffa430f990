#include "gui/charts/candidate_panel.h"

#include <algorithm>
#include <vector>

#include "gui/charts/chart_panel.h"
#include "gui/panel_texts.h"
#include "support/utf.h"

namespace gui::charts {
namespace {

using namespace gui::palette;

const CandidateView* At(const std::vector<CandidateView>& list, std::int32_t i) {
  return i >= 0 && static_cast<std::size_t>(i) < list.size() ? &list[static_cast<std::size_t>(i)]
                                                             : nullptr;
}

struct Measured {
  const CandidateView* candidate = nullptr;
  const wchar_t* phase = L"";
};

// The selected finalist once the run has chosen one; else the finalist being verified,
// else the sweep candidate being measured; nothing before either.
Measured MeasuredCandidate(const PanelsView& view) {
  const FeedSnapshot& feed = view.feed;
  for (const CandidateView& f : feed.finalists) {
    if (view.selected != 0 && f.requested == view.selected) {
      return {&f, CandidatePhaseWord(true, false, f.hasData)};
    }
  }
  const CandidateView* finalist = At(feed.finalists, feed.verifyActive);
  const bool verifying = finalist != nullptr && finalist->hasData;
  const CandidateView* c = verifying ? finalist : At(feed.sweep.candidates, feed.sweepActive);
  if (c == nullptr) return {};
  return {c, CandidatePhaseWord(false, verifying, c->hasData)};
}

}  // namespace

void DrawCandidatePanel(Canvas& canvas, Rect panel, const PanelsView& view) {
  const Rect in = DrawPanelFrame(
      canvas, panel, {"Candidate", "statistics of the candidate being measured", "", 0});
  const Measured m = MeasuredCandidate(view);
  const CandidateView* c = m.candidate;
  if (c == nullptr) return;
  canvas.Text(Format("%.4f ms  |  ", c->requested / 10000.0) + support::ToUtf8(m.phase),
              {in.x, in.y, in.width, 20}, TextStyle::kNumbers, kCoolWhite, Align::kLeading,
              Align::kCenter);
  if (!c->hasData) return;
  const struct {
    const char* label;
    std::string value;
  } rows[] = {
      {"median", Format("%+.4f ms", c->loop.median)},
      {"mean", Format("%+.4f ms", c->loop.mean)},
      {"stdev", Format("%.4f ms", c->loop.stdev)},
      {"missed ticks", Format("%.1f%%", c->loop.latePct)},
      {"mean after idle", Format("%+.4f ms", c->idle.mean)},
      {"missed after idle", Format("%.1f%%", c->idle.latePct)},
  };
  const float scoreWidth = std::min(110.0f, in.width / 3);
  const float rowH = std::min(20.0f, (in.height - 24) / 6);
  float y = in.y + 24;
  for (const auto& row : rows) {
    const Rect line{in.x, y, in.width - scoreWidth - 8, rowH};
    canvas.Text(row.label, line, TextStyle::kSmall, kIcy, Align::kLeading, Align::kCenter);
    canvas.Text(row.value, line, TextStyle::kSmallNumbers, kCoolWhite, Align::kTrailing,
                Align::kCenter);
    y += rowH;
  }
  const Rect score{in.Right() - scoreWidth, in.y + 24, scoreWidth, 6 * rowH};
  canvas.FillRoundedRect(score, 6, WithAlpha(kElectric, 0.18f));
  canvas.Text("SCORE", {score.x, score.y + 6, score.width, 18}, TextStyle::kLabel, kIcy,
              Align::kCenter, Align::kCenter);
  canvas.Text(Format("%.3f", c->score), {score.x, score.y + 24, score.width, score.height - 30},
              TextStyle::kLargeNumbers, kCoolWhite, Align::kCenter, Align::kCenter);
}

}  // namespace gui::charts
