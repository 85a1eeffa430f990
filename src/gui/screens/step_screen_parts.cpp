/*
 * Layout helpers shared by the step screens: a feed lookup with an empty fallback, a left-to-right
 * button row, a fixed-height text block and a tail view of a feed's output lines. Callers stack
 * blocks by passing each helper's returned y into the next.
 */
#include "gui/screens/step_screen_parts.h"

#include <algorithm>

#include "gui/steps.h"
#include "support/utf.h"

namespace gui::screens {

using namespace gui::palette;
using support::ToUtf8;

std::string Subtitle(int step) { return ToUtf8(Step(step).subtitle); }

const FeedSnapshot& FeedFor(const StepScreenModel& m, int step) {
  static const FeedSnapshot kEmpty;
  // Only a null feed array or a negative step falls back; kEmpty is a function-local static, so
  // the returned reference outlives the call. Any other step must be below the feed array's size.
  return m.feeds != nullptr && step >= 0 ? (*m.feeds)[static_cast<std::size_t>(step)] : kEmpty;
}

float ButtonRow(Canvas& canvas, InputRouter& router, Rect area,
                std::initializer_list<ButtonSpec> buttons) {
  float x = area.x;
  for (const ButtonSpec& b : buttons) {
    // Each button is as wide as its label needs; area.width and area.height are not consulted, and
    // the next button starts kGap to the right.
    const float w = ButtonWidth(canvas, b.label);
    DrawButton(canvas, router, {x, area.y, w, kButtonHeight}, b.label, b.id, b.kind, b.flags);
    x += w + kGap;
  }
  return kButtonHeight;
}

float Paragraph(Canvas& canvas, Rect area, std::string_view text, float height, TextStyle style,
                Color color) {
  canvas.Text(text, {area.x, area.y, area.width, height}, style, color);
  return area.y + height + kGap;
}

void DrawLines(Canvas& canvas, Rect area, const FeedSnapshot& feed) {
  // Shows the newest lines that fit at 18 px each. A 100 px area fits 5, so with 8 lines it draws
  // indices 3 to 7; a height under 18 gives fit 0 and draws nothing.
  const int fit = static_cast<int>(area.height / 18);
  const int count = static_cast<int>(feed.lines.size());
  float y = area.y;
  for (int i = std::max(0, count - fit); i < count; ++i) {
    canvas.Text(ToUtf8(feed.lines[static_cast<std::size_t>(i)]), {area.x, y, area.width, 18},
                TextStyle::kSmallNumbers, kIcy);
    y += 18;
  }
}

}  // namespace gui::screens
