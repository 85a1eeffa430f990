// The confirm screen's "What changes": each row of the step's plan (the setting, its value
// now, the value the step would write and the plan's word for it) in a scrolled list, or,
// once "Restore previous values" was asked for, that restore's lines as they come.
#pragma once

#include <string>

#include "app/step_plan.h"
#include "gui/canvas.h"
#include "gui/restore_flow.h"
#include "gui/scroll_list.h"
#include "gui/shared_state.h"

namespace gui::screens {

struct ChangesView {
  const StepPlan* plan = nullptr;  // null while the plan is read
  ScrollList* list = nullptr;
  bool restorable = false;  // the screen offers "Restore previous values"
  // The step's restore on this screen: running or just ended, with its lines.
  RestorePhase restore = RestorePhase::kNone;
  const FeedSnapshot* restoreReport = nullptr;
  std::wstring restoreRefused;  // why the last restore asked for did not start
};

inline constexpr float kChangeRowHeight = 40;

void DrawChanges(Canvas& canvas, Rect area, const ChangesView& view);

}  // namespace gui::screens
