// What every measurement panel is made of: its ground with the title, the subtitle and an
// optional watermark; a legend of swatches and phrases; labels placed so none overlaps
// another; and the printf of one number. Each panel keeps its own words and geometry in
// its own file and draws through these.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gui/canvas.h"

namespace gui::charts {

inline constexpr float kPanelTitleHeight = 24;
inline constexpr float kPanelPadding = 10;
inline constexpr float kLegendHeight = 16;

struct PanelHeading {
  std::string_view title;
  std::string subtitle;
  std::string_view watermark;  // empty: none
  float watermarkMinHeight = 0;
};

// Draws the panel's ground and heading; returns the area inside it below the heading. The
// subtitle takes what the title leaves of the line and is trimmed there.
Rect DrawPanelFrame(Canvas& canvas, Rect panel, const PanelHeading& heading);

// How a legend entry's swatch looks: the line or box the series is drawn with.
enum class Swatch { kLine, kDashedLine, kBox, kDot };
struct LegendEntry {
  std::string_view phrase;
  Color color;
  Swatch swatch = Swatch::kLine;
};
// One row of entries from the left of `row`; an entry that would leave the row is left out.
// Returns how many were drawn.
int DrawLegend(Canvas& canvas, Rect row, std::span<const LegendEntry> entries);

// A label wanted at `anchorX`, `width` wide; StackLabels gives each a row so none overlaps.
struct LabelWant {
  float anchorX = 0, width = 0;
};
// Boxes for the labels in `area`, stacked downward in rows of `rowHeight`: each label sits
// 7 right of its anchor (left of it where it would leave the area) in the first row where it
// overlaps nothing placed before. A label that finds no row gets a zero-width box.
std::vector<Rect> StackLabels(std::span<const LabelWant> wants, Rect area, float rowHeight);

// Labels up an axis beside a plot, each centred on its height: a label is pulled inside
// `column` where it would leave it, and left out where it would touch the one drawn before.
struct AxisLabel {
  float y = 0;
  std::string text;
};
void DrawAxisLabels(Canvas& canvas, Rect column, std::span<const AxisLabel> labels, Align align);

// Every `Stride` th of `count` evenly spaced labels is drawn, so `labelWidth` wide labels
// `spacing` apart keep `gap` between them.
int LabelStride(float spacing, float labelWidth, float gap = 6);

std::string Format(const char* format, double value);
std::string Format(const char* format, double a, double b);

}  // namespace gui::charts
