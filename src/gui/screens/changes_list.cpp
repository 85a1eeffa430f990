#include "gui/screens/changes_list.h"

#include <algorithm>

#include "gui/screens/widgets.h"
#include "support/utf.h"

namespace gui::screens {

using namespace gui::palette;
using support::ToUtf8;

namespace {

constexpr float kHeadHeight = 26;

Color StatusColor(PlanStatus status) {
  switch (status) {
    case PlanStatus::kChange:
      return kCoolWhite;
    case PlanStatus::kNotSupported:
      return kCoral;
    default:
      return kIcy;
  }
}

// Setting, now, would write, and the word: the columns of --plan's line.
struct Columns {
  float setting, now, target, status, end;
};

Columns ColumnsOf(Rect area) {
  const float w = area.width;
  return {area.x, area.x + w * 0.44f, area.x + w * 0.61f, area.x + w * 0.80f, area.Right()};
}

void DrawRow(Canvas& canvas, Rect row, const PlanRow& r, const Columns& col) {
  const float half = row.height / 2;
  canvas.Text(ToUtf8(r.title), {col.setting, row.y, col.now - col.setting - 8, half},
              TextStyle::kSmall, kCoolWhite, Align::kLeading, Align::kCenter);
  canvas.Text(ToUtf8(r.setting), {col.setting, row.y + half, col.now - col.setting - 8, half},
              TextStyle::kTiny, kIcy, Align::kLeading, Align::kCenter);
  canvas.Text(ToUtf8(r.current), {col.now, row.y, col.target - col.now - 8, row.height},
              TextStyle::kSmall, kIcy, Align::kLeading, Align::kCenter);
  canvas.Text(ToUtf8(r.target), {col.target, row.y, col.status - col.target - 8, row.height},
              TextStyle::kSmall, kCoolWhite, Align::kLeading, Align::kCenter);
  canvas.Text(ToUtf8(PlanStatusText(r.status)),
              {col.status, row.y, col.end - col.status, row.height}, TextStyle::kSmall,
              StatusColor(r.status), Align::kLeading, Align::kCenter);
  canvas.Line({row.x, row.Bottom()}, {row.Right(), row.Bottom()}, kSteel, 1, 0.4f);
}

void DrawPlan(Canvas& canvas, Rect area, const ChangesView& view) {
  canvas.Text("What changes", {area.x, area.y, area.width * 0.5f, kHeadHeight}, TextStyle::kHeading,
              kCoolWhite);
  if (view.plan == nullptr) {
    canvas.Text("Reading the current values. Nothing is being changed.",
                {area.x, area.y + kHeadHeight + 4, area.width, 20}, TextStyle::kSmall, kIcy);
    return;
  }
  const StepPlan& plan = *view.plan;
  if (!plan.note.empty()) {
    canvas.Text(ToUtf8(plan.note), {area.x, area.y + kHeadHeight + 4, area.width, 20},
                TextStyle::kSmall, kIcy);
    return;
  }
  // The count line --plan prints under each step.
  const std::string counts =
      std::to_string(plan.Count(PlanStatus::kChange)) + " change, " +
      std::to_string(plan.Count(PlanStatus::kAlreadySet)) + " already set, " +
      std::to_string(plan.Count(PlanStatus::kNotSupported)) + " not supported here, " +
      std::to_string(plan.Count(PlanStatus::kNeedsRestart)) + " needs a restart";
  canvas.Text(counts, {area.x + area.width * 0.3f, area.y, area.width * 0.7f, kHeadHeight},
              TextStyle::kSmall, kIcy, Align::kTrailing, Align::kCenter);
  const Columns col = ColumnsOf(area);
  const float labels = area.y + kHeadHeight;
  canvas.Text("Setting", {col.setting, labels, col.now - col.setting, 18}, TextStyle::kLabel, kIcy);
  canvas.Text("Now", {col.now, labels, col.target - col.now, 18}, TextStyle::kLabel, kIcy);
  canvas.Text("Would write", {col.target, labels, col.status - col.target, 18}, TextStyle::kLabel,
              kIcy);
  const Rect list{area.x, labels + 20, area.width, area.Bottom() - labels - 20};
  const int count = static_cast<int>(plan.rows.size());
  view.list->Layout(count, kChangeRowHeight, list.height);
  canvas.PushClip(list);
  const int first = view.list->FirstVisible();
  const int last = std::min(count, first + view.list->VisibleCount());
  for (int r = first; r < last; ++r) {
    const Rect row{list.x, list.y + static_cast<float>(r) * kChangeRowHeight - view.list->Offset(),
                   list.width, kChangeRowHeight};
    DrawRow(canvas, row, plan.rows[static_cast<std::size_t>(r)], col);
  }
  canvas.PopClip();
}

const char* RestoreHeading(RestorePhase phase) {
  switch (phase) {
    case RestorePhase::kRunning:
      return "Restoring previous values";
    case RestorePhase::kRestored:
      return "Previous values restored";
    case RestorePhase::kNothing:
      return "Nothing to restore";
    default:
      return "Some values could not be put back";
  }
}

void DrawRestore(Canvas& canvas, Rect area, const ChangesView& view) {
  const bool failed = view.restore == RestorePhase::kFailed;
  canvas.Text(RestoreHeading(view.restore), {area.x, area.y, area.width, kHeadHeight},
              TextStyle::kHeading, failed ? kCoral : kCoolWhite);
  float y = area.y + kHeadHeight + 4;
  if (view.restoreReport == nullptr) return;
  for (const std::wstring& line : view.restoreReport->lines) {
    if (y + 20 > area.Bottom()) break;
    const bool error = line.rfind(L"ERROR: ", 0) == 0;
    canvas.Text(ToUtf8(line), {area.x, y, area.width, 20}, TextStyle::kSmall,
                error ? kCoral : kIcy);
    y += 20;
  }
}

}  // namespace

void DrawChanges(Canvas& canvas, Rect area, const ChangesView& view) {
  if (view.restore != RestorePhase::kNone) return DrawRestore(canvas, area, view);
  DrawPlan(canvas, area, view);
}

}  // namespace gui::screens
