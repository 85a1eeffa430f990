// --plan and --plan STEP: every change the steps would make, nothing written.
#pragma once

#include <string>
#include <vector>

#include "app/options.h"
#include "app/step_plan.h"

// The plans of the steps `options` names (one step, or the full flow under the same
// --no-* switches and CPU rule as --cli), in the flow's order.
std::vector<StepPlan> PlanSteps(const Options& options, const std::wstring& stepName);
// 1 when the one step asked for cannot be planned, else 0.
int PlanExitCode(const std::vector<StepPlan>& plans, const std::wstring& stepName);
// Prints the plans of the step CurrentStepChoice() names; 0, or 1 when that step cannot
// be planned.
int RunPlanCommand(const Options& options);
