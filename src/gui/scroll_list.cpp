#include "gui/scroll_list.h"

#include <algorithm>
#include <cmath>

#include "gui/chart_rules.h"

namespace gui {

void ScrollList::Layout(int rows, float rowHeight, float viewHeight) {
  rows_ = std::max(rows, 0);
  row_height_ = static_cast<float>(ClampToRange(rowHeight, 1.0, 1e4));
  view_height_ = static_cast<float>(ClampToRange(viewHeight, 0.0, 1e6));
  Clamp();
}

float ScrollList::MaxOffset() const { return std::max(0.0f, rows_ * row_height_ - view_height_); }

void ScrollList::Clamp() { offset_ = static_cast<float>(ClampToRange(offset_, 0.0, MaxOffset())); }

void ScrollList::Page(int direction) {
  offset_ += direction * std::max(row_height_, view_height_ - row_height_);
  Clamp();
}

void ScrollList::Wheel(float rows) {
  if (std::isfinite(rows)) offset_ += rows * row_height_;
  Clamp();
}

void ScrollList::EnsureVisible(int row) {
  if (row < 0 || row >= rows_) return;
  Reveal(row * row_height_, (row + 1) * row_height_);
}

void ScrollList::Reveal(float top, float bottom) {
  if (!std::isfinite(top) || !std::isfinite(bottom)) return;
  if (bottom > offset_ + view_height_) offset_ = bottom - view_height_;
  if (top < offset_) offset_ = top;
  Clamp();
}

int ScrollList::FirstVisible() const {
  return std::min(rows_, static_cast<int>(offset_ / row_height_));
}

int ScrollList::VisibleCount() const {
  const int last = static_cast<int>(std::ceil((offset_ + view_height_) / row_height_));
  return std::max(0, std::min(rows_, last) - FirstVisible());
}

}  // namespace gui
