// --plan and --plan STEP: every change the steps would make, nothing written.
#pragma once

#include <string>
#include <vector>

#include "app/options.h"
#include "app/step_plan.h"

// The plans of the steps `options` names (one step, or the full flow under the same
// --no-* switches and CPU rule as --cli), in the flow's order.
std::vector<StepPlan> PlanSteps(const Options& options, const std::wstring& stepName);
// Prints the plans of the step CurrentStepChoice() names; 0.
int RunPlanCommand(const Options& options);
