#include "app/install_plans.h"

#include <cstdint>
#include <cwchar>
#include <string>

#include "afterburner/afterburner_paths.h"
#include "afterburner/install_afterburner.h"
#include "app/output.h"
#include "app/step_names.h"
#include "measure/aggregate.h"
#include "service/install.h"
#include "service/service_values.h"

namespace {

constexpr wchar_t kNeedsMeasurement[] = L"needs a measurement";

StepPlan Planned(const wchar_t* name, const std::function<bool()>& apply) {
  const NamedStep& step = *FindStep(name);
  return PlanStepWork(step.name, step.title, apply);
}

bool EndsWith(const std::wstring& text, const std::wstring& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::wstring PeriodText(std::uint32_t units) { return Format(L"%u (%.4f ms)", units, Ms(units)); }

// The period row: what the service is told to hold now, and what it would be told.
PlanRow PeriodRow(std::uint32_t period, const std::wstring& why) {
  const auto desired = ReadProductDword(kDesiredResolution);
  PlanRow row{L"period",         L"period the service holds",
              L"Timer period",   desired ? PeriodText(*desired) : L"(not installed)",
              kNeedsMeasurement, PlanStatus::kChange};
  if (period == 0) return row;
  row.target = PeriodText(period) + L", " + why;
  if (desired && *desired == period) row.status = PlanStatus::kAlreadySet;
  return row;
}

}  // namespace

StepPlan PlanTimer(const Options& options) {
  // As --install: a pinned period as given, else the aggregate's choice once two runs are
  // saved, which the measurement that runs first may still move.
  std::uint32_t period = options.resolution;
  std::wstring why = L"as given";
  if (period == 0) {
    // Read through the view: a missing aggregate is rebuilt from the run files and saved.
    AggregateChoice choice;
    RunAgainstView([&] { choice = LowestAggregateScore(DataFolder()); });
    period = choice.resolution;
    why = Format(
        L"the lowest aggregate score of %u saved runs; the measurement that runs first "
        L"may move it",
        choice.runs);
  }
  const bool pinned = options.resolution != 0 && !options.measured;
  StepPlan plan = Planned(L"timer", [&] { return SetUpTimerService(period, pinned) != 0; });
  for (PlanRow& row : plan.rows) {
    if (!EndsWith(row.setting, std::wstring(L"\\") + kDesiredResolution)) continue;
    if (period == 0) {
      // Without a period the install falls back on the kernel's finest, which is not what
      // a measured install would hold.
      row.target = kNeedsMeasurement;
    } else if (const std::uint32_t told = std::wcstoul(row.target.c_str(), nullptr, 10);
               told != 0 && told != period) {
      // The install moves a period the kernel cannot run into its range.
      why += Format(L", moved from %u into the kernel's range", period);
      period = told;
    }
  }
  plan.rows.insert(plan.rows.begin(), PeriodRow(period, why));
  return plan;
}

StepPlan PlanAfterburner() {
  std::wstring exe;
  RunAgainstView([&] { exe = FindAfterburner(); });
  if (exe.empty()) {
    // The install downloads and runs the installer; everything after it reads Afterburner's
    // own files, which only the installer brings.
    const NamedStep& step = *FindStep(L"afterburner");
    StepPlan plan{step.name, step.title, {}, {}};
    plan.rows.push_back({L"install", L"install MSI Afterburner and RivaTuner",
                         L"MSI Afterburner 4.6.6 and RivaTuner", L"(not installed)",
                         L"downloaded, checked against its pinned SHA-256 and installed into " +
                             AfterburnerFolder(),
                         PlanStatus::kChange});
    plan.rows.push_back({L"configure", L"settings, OC scan and logon tasks",
                         L"Afterburner's settings file, profile 1 and logon tasks",
                         L"(not installed)",
                         L"not known before Afterburner is installed: they are read from its "
                         L"own files",
                         PlanStatus::kChange});
    return plan;
  }
  StepPlan plan = Planned(L"afterburner", [&] {
    std::wstring error;
    return gui::ConfigureAfterburner(CurrentFeed(), exe, error);
  });
  // The view does not start programs: where the step would start Afterburner for the scan,
  // the plan cannot know the curve the scanner finds.
  for (PlanRow& row : plan.rows) {
    if (row.target != L"run" || row.setting.rfind(L"MSIAfterburner.exe", 0) != 0) continue;
    row.title = L"OC scan";
    row.setting = L"Profile 1 and the logon task's -profile1";
    row.current = L"(as saved now)";
    row.target =
        L"not known before the scan: the scanner changes the card's clocks while it runs, and "
        L"only a curve it finds is saved as profile 1 and applied at logon";
  }
  return plan;
}
