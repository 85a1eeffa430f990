#include "app/plan_command.h"

#include "app/driver_command.h"
#include "app/install_plans.h"
#include "app/output.h"
#include "app/step_choice.h"
#include "app/step_names.h"
#include "tweaks/cpu_probe.h"
#include "tweaks/cpu_tune.h"
#include "tweaks/gpu_config.h"
#include "tweaks/small_steps.h"

namespace {

StepPlan Noted(const NamedStep& step, const std::wstring& note) {
  return StepPlan{step.name, step.title, {}, note};
}

StepPlan PlanOne(const NamedStep& step, const Options& options) {
  const std::wstring name = step.name;
  if (name == L"prepare") {
    return PlanStepWork(name, step.title, [] {
      bool made = false;
      return ApplyPrepare(made) && made;
    });
  }
  if (name == L"ppm") return PlanStepWork(name, step.title, ApplyCpuTune);
  if (name == L"gpu") return PlanStepWork(name, step.title, ApplyGpuConfig);
  if (name == L"memory") return PlanStepWork(name, step.title, ApplyMemory);
  if (name == L"storage") return PlanStepWork(name, step.title, ApplyStorage);
  if (name == L"afterburner") return PlanAfterburner();
  if (name == L"timer") return PlanTimer(options);
  return PlanDriver();
}

// Why the full flow would pass the step by; empty when it would run it.
std::wstring Skipped(const NamedStep& step, const Options& options) {
  const std::wstring name = step.name;
  if (name == L"prepare" && options.noPrepare) return L"skipped (--no-prepare)";
  if (name == L"memory" && options.noMemory) return L"skipped (--no-memory)";
  if (name == L"storage" && options.noStorage) return L"skipped (--no-storage)";
  if (name == L"gpu" && options.noGpu) return L"skipped (--no-gpu)";
  if (name == L"afterburner" && options.noAfterburner) return L"skipped (--no-afterburner)";
  if (name == L"ppm" && options.noPpm) return L"skipped (--no-ppm)";
  // As --cli without a question: CPU Tune goes ahead by default on a locked CPU only.
  if (name == L"ppm" && !options.forcePpm && ProbeCpu().cpuClass != kCpuLocked) {
    return L"not applied by default on this CPU (its clock is not locked); --ppm forces it";
  }
  return L"";
}

void PrintPlan(const StepPlan& plan) {
  PrintInfo(Format(L"%ls (%ls):", plan.title.c_str(), plan.step.c_str()));
  if (!plan.note.empty()) {
    PrintInfo(Format(L"  %ls", plan.note.c_str()));
    return;
  }
  for (const PlanRow& row : plan.rows) {
    PrintInfo(Format(L"  [%ls] %ls | %ls | %ls  \u2192  %ls", PlanStatusText(row.status),
                     row.title.c_str(), row.setting.c_str(), row.current.c_str(),
                     row.target.c_str()));
  }
  PrintInfo(Format(L"  %d change, %d already set, %d not supported here, %d needs a restart.",
                   plan.Count(PlanStatus::kChange), plan.Count(PlanStatus::kAlreadySet),
                   plan.Count(PlanStatus::kNotSupported), plan.Count(PlanStatus::kNeedsRestart)));
}

}  // namespace

std::vector<StepPlan> PlanSteps(const Options& options, const std::wstring& stepName) {
  std::vector<StepPlan> plans;
  if (!stepName.empty()) {
    if (const NamedStep* step = FindStep(stepName)) plans.push_back(PlanOne(*step, options));
    return plans;
  }
  for (const NamedStep& step : NamedSteps()) {
    const std::wstring skipped = Skipped(step, options);
    plans.push_back(skipped.empty() ? PlanOne(step, options) : Noted(step, skipped));
  }
  return plans;
}

int RunPlanCommand(const Options& options) {
  const std::wstring& stepName = CurrentStepChoice().stepName;
  for (const StepPlan& plan : PlanSteps(options, stepName)) PrintPlan(plan);
  PrintInfo(Format(L"Nothing was changed: this is what the steps would do."));
  return 0;
}
