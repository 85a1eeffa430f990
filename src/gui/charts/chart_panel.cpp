#include "gui/charts/chart_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace gui::charts {

using namespace gui::palette;

constexpr float kLabelOffset = 7;

Rect DrawPanelFrame(Canvas& canvas, Rect panel, const PanelHeading& heading) {
  canvas.FillRoundedRect(panel, 8, WithAlpha(kBlueprint, 0.35f));
  canvas.OutlineRoundedRect(panel, 8, WithAlpha(kSteel, 0.8f), 1);
  const Rect inner{panel.x + kPanelPadding, panel.y + kPanelTitleHeight + 4,
                   std::max(panel.width - 2 * kPanelPadding, 0.0f),
                   std::max(panel.height - kPanelTitleHeight - 4 - kPanelPadding, 0.0f)};
  // Behind everything the panel draws, so faint that it never competes with a label.
  if (!heading.watermark.empty() && panel.height >= heading.watermarkMinHeight) {
    canvas.Text(heading.watermark, inner, TextStyle::kHeroValue, WithAlpha(kIcy, 0.06f),
                Align::kCenter, Align::kCenter);
  }
  const float titleWidth = canvas.MeasureText(heading.title, TextStyle::kHeading).width;
  canvas.Text(heading.title, {panel.x + kPanelPadding, panel.y + 3, titleWidth + 2, 22},
              TextStyle::kHeading, kCoolWhite, Align::kLeading, Align::kCenter);
  const float subX = panel.x + kPanelPadding + titleWidth + 12;
  const float subWidth = panel.Right() - kPanelPadding - subX;
  if (!heading.subtitle.empty() && subWidth > 20) {
    canvas.Text(heading.subtitle, {subX, panel.y + 3, subWidth, 22}, TextStyle::kSmall, kIcy,
                Align::kTrailing, Align::kCenter);
  }
  return inner;
}

int DrawLegend(Canvas& canvas, Rect row, std::span<const LegendEntry> entries) {
  constexpr float kSwatch = 14, kAfterSwatch = 5, kBetween = 14;
  float x = row.x;
  const float mid = row.y + row.height / 2;
  int drawn = 0;
  for (const LegendEntry& e : entries) {
    const float textWidth = canvas.MeasureText(e.phrase, TextStyle::kSmall).width;
    if (x + kSwatch + kAfterSwatch + textWidth > row.Right()) break;
    switch (e.swatch) {
      case Swatch::kLine:
        canvas.Line({x, mid}, {x + kSwatch, mid}, e.color, 2);
        break;
      case Swatch::kDashedLine:
        canvas.Line({x, mid}, {x + kSwatch, mid}, e.color, 2, 1.0f, Stroke::kDashed);
        break;
      case Swatch::kBox:
        canvas.FillRect({x + 2, mid - 5, kSwatch - 4, 10}, e.color);
        break;
      case Swatch::kDot:
        canvas.FillRoundedRect({x + kSwatch / 2 - 3, mid - 3, 6, 6}, 3, e.color);
        break;
    }
    x += kSwatch + kAfterSwatch;
    canvas.Text(e.phrase, {x, row.y, textWidth + 2, row.height}, TextStyle::kSmall, kIcy,
                Align::kLeading, Align::kCenter);
    x += textWidth + kBetween;
    ++drawn;
  }
  return drawn;
}

std::vector<Rect> StackLabels(std::span<const LabelWant> wants, Rect area, float rowHeight) {
  std::vector<Rect> placed;
  const int rows = static_cast<int>(std::floor(area.height / rowHeight));
  for (const LabelWant& want : wants) {
    Rect box{};
    if (want.width <= area.width) {
      // Clear of a marker drawn on the anchor (the leading candidate's ring is 10 across).
      float x = want.anchorX + kLabelOffset;
      if (x + want.width > area.Right()) x = want.anchorX - kLabelOffset - want.width;
      x = std::clamp(x, area.x, area.Right() - want.width);
      for (int r = 0; r < rows; ++r) {
        const Rect tryBox{x, area.y + static_cast<float>(r) * rowHeight, want.width, rowHeight};
        const bool clear = std::none_of(placed.begin(), placed.end(), [&](const Rect& p) {
          return p.width > 0 && p.y == tryBox.y && p.x < tryBox.Right() && tryBox.x < p.Right();
        });
        if (clear) {
          box = tryBox;
          break;
        }
      }
    }
    placed.push_back(box);
  }
  return placed;
}

void DrawAxisLabels(Canvas& canvas, Rect column, std::span<const AxisLabel> labels, Align align) {
  constexpr float kRow = 14;
  std::vector<Rect> drawn;
  for (const AxisLabel& label : labels) {
    const Rect box{column.x, std::clamp(label.y - kRow / 2, column.y, column.Bottom() - kRow),
                   column.width, kRow};
    if (box.y < column.y) continue;  // the column is shorter than a label
    const bool touches = std::any_of(drawn.begin(), drawn.end(), [&](const Rect& d) {
      return box.y < d.Bottom() && d.y < box.Bottom();
    });
    if (touches) continue;
    canvas.Text(label.text, box, TextStyle::kSmallNumbers, palette::kIcy, align, Align::kCenter);
    drawn.push_back(box);
  }
}

int LabelStride(float spacing, float labelWidth, float gap) {
  if (!(spacing > 0)) return 1 << 20;
  return std::max(1, static_cast<int>(std::ceil((labelWidth + gap) / spacing)));
}

std::string Format(const char* format, double value) {
  char text[96];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string Format(const char* format, double a, double b) {
  char text[96];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

}  // namespace gui::charts
