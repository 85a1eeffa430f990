// --plan: what a step would change, found by running the step itself against a view of
// the machine that keeps every write to itself (platform::RecordingView). The rows are
// the step's own, so the plan and the apply cannot disagree.
#pragma once

#include <functional>
#include <string>
#include <vector>

enum class PlanStatus { kChange, kAlreadySet, kNotSupported, kNeedsRestart };

// "change", "already set", "not supported here", "needs a restart".
const wchar_t* PlanStatusText(PlanStatus status);

struct PlanRow {
  std::wstring id;     // the step row's id ("CPMINCORES")
  std::wstring title;  // the step row's title
  std::wstring setting;
  std::wstring current;  // as read now
  std::wstring target;   // what the step would write
  PlanStatus status = PlanStatus::kChange;
};

struct StepPlan {
  std::wstring step;  // "ppm"
  std::wstring title;
  std::vector<PlanRow> rows;
  // Why the step would not run or cannot be planned; empty when it was planned.
  std::wstring note;
  int Count(PlanStatus status) const;
};

// Runs `work` against a recording view of the installed system, without a feed or dwells.
void RunAgainstView(const std::function<void()>& work);

// Runs `apply` against a recording view of the installed system and turns what it wrote
// into rows; the machine is left as it was.
StepPlan PlanStepWork(const std::wstring& step, const std::wstring& title,
                      const std::function<bool()>& apply);
