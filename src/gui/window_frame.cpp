#include "gui/window_frame.h"

#include <algorithm>

namespace gui {

namespace {

constexpr float kMargin = 16.0f;
constexpr float kTitleTop = 80.0f;
constexpr float kContentTop = 122.0f;
constexpr float kStatusHeight = 54.0f;
constexpr float kFeedLeft = kMargin + 460;
// The navigation strip's share of the header's right end (the house, Aggregate, About).
constexpr float kNavigationWidth = 330.0f;

}  // namespace

Rect ContentRect(float width, float height) {
  return {kMargin, kContentTop, std::max(width - 2 * kMargin, 0.0f),
          std::max(height - kStatusHeight - kContentTop, 0.0f)};
}

Rect DrawWindowFrame(Canvas& canvas, float width, float height, const FrameView& view) {
  canvas.SetOpacity(std::clamp(view.fade, 0.0f, 1.0f));
  canvas.FillRect({0, 0, width, height}, palette::kNavy);

  // The header: emblem and word mark, the company line and the version beside them, over
  // a thin accent rule.
  canvas.FillRect({0, 0, width, kHeaderHeight}, WithAlpha(palette::kBlueprint, 0.35f));
  canvas.DrawImage(Image::kMark, {kMargin + 8, 14, 44, 44});
  canvas.DrawImage(Image::kBrand, {kMargin + 64, 24, 235, 24});
  canvas.Text("Orvandel", {kMargin + 310, 14, 140, 22}, TextStyle::kCaption, palette::kIcy,
              Align::kLeading, Align::kCenter);
  canvas.Text("Veltrane | v" + view.version, {kMargin + 310, 38, 140, 20}, TextStyle::kSmallNumbers,
              palette::kIcy, Align::kLeading, Align::kCenter);
  canvas.FillGradient({0, kHeaderHeight - 2, width, 2}, Gradient::kHeader);

  // What the header feed says the window is doing, beside the version, up to the
  // navigation strip on the right.
  const float feedWidth = std::max(width - kFeedLeft - kNavigationWidth, 0.0f);
  canvas.Text(view.title, {kFeedLeft, 16, feedWidth, 20}, TextStyle::kLabel, palette::kCoolWhite);
  canvas.Text(view.detail, {kFeedLeft, 38, feedWidth, 20}, TextStyle::kSmall, palette::kIcy);
  // The page: the stage's name and subtitle.
  canvas.Text(view.page, {kMargin, kTitleTop, width * 0.4f, 34}, TextStyle::kScreenTitle,
              palette::kCoolWhite, Align::kLeading, Align::kCenter);
  canvas.Text(view.subtitle, {kMargin + width * 0.4f, kTitleTop, width * 0.6f - 2 * kMargin, 34},
              TextStyle::kLead, palette::kIcy, Align::kTrailing, Align::kCenter);

  const float statusTop = height - kStatusHeight;
  canvas.FillRect({0, statusTop, width, 1}, WithAlpha(palette::kSteel, 0.6f));
  // The step line on the right; the status line takes what it leaves.
  float stepWidth = 0;
  if (!view.stepLine.empty()) {
    stepWidth = std::min(canvas.MeasureText(view.stepLine, TextStyle::kSmallNumbers).width + 4,
                         width - 2 * kMargin);
    canvas.Text(view.stepLine, {width - kMargin - stepWidth, statusTop, stepWidth, kStatusHeight},
                TextStyle::kSmallNumbers, palette::kCoolWhite, Align::kTrailing, Align::kCenter);
  }
  canvas.Text(
      view.status,
      {kMargin, statusTop, std::max(width - 2 * kMargin - stepWidth - 16, 0.0f), kStatusHeight},
      TextStyle::kCaption, palette::kIcy, Align::kLeading, Align::kCenter);
  return ContentRect(width, height);
}

}  // namespace gui
