// A list of rows taller than its box (CPU Tune's 24 rows, GPU Config's 32, the Settings
// panel at the smallest window): which rows show, and how PgUp/PgDn, the wheel and keyboard
// focus move them.
#pragma once

namespace gui {

// The boxes the wheel can move, as the screens name them to the input router.
enum ScrollArea : int { kScrollHomeList = 1, kScrollHealthList, kScrollSettings, kScrollStepRows };

class ScrollList {
 public:
  // Called every frame with the rows and box of that frame; the offset is clamped to them.
  void Layout(int rows, float rowHeight, float viewHeight);
  // One page less one row, so the row at the edge stays in sight.
  void Page(int direction);
  // Moves by `rows` rows (positive: further down); one notch of the wheel is one row.
  void Wheel(float rows);
  // Scrolls just enough for `row` to be wholly visible (the focused row).
  void EnsureVisible(int row);
  // Scrolls just enough for the span from `top` to `bottom` (from the list's top, in the
  // rows' unit) to show, its top first when it is taller than the box.
  void Reveal(float top, float bottom);

  float Offset() const { return offset_; }
  int FirstVisible() const;
  // Rows at least partly visible from FirstVisible().
  int VisibleCount() const;
  bool CanScroll() const { return MaxOffset() > 0; }

 private:
  float MaxOffset() const;
  void Clamp();

  int rows_ = 0;
  float row_height_ = 1, view_height_ = 0, offset_ = 0;
};

}  // namespace gui
