// What the step screens share: the button row, the paragraph, a step's feed and subtitle,
// and the run's newest output lines.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "gui/canvas.h"
#include "gui/input_router.h"
#include "gui/screens/step_screens.h"
#include "gui/screens/widgets.h"

namespace gui::screens {

inline constexpr float kButtonHeight = 38;
inline constexpr float kGap = 12;

std::string Subtitle(int step);

const FeedSnapshot& FeedFor(const StepScreenModel& m, int step);

// A row of buttons from the left edge of `area` at its top; returns the row's height.
struct ButtonSpec {
  std::string label;
  int id;
  ButtonKind kind;
  std::uint32_t flags;
};
float ButtonRow(Canvas& canvas, InputRouter& router, Rect area,
                std::initializer_list<ButtonSpec> buttons);

// A block of wrapped body text; returns where the next block starts.
float Paragraph(Canvas& canvas, Rect area, std::string_view text, float height,
                TextStyle style = TextStyle::kBody, Color color = palette::kIcy);

void DrawLines(Canvas& canvas, Rect area, const FeedSnapshot& feed);

}  // namespace gui::screens
