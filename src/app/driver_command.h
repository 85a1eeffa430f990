// --apply-driver: the GPU Clean step in the console (look up, show the offer, ask, then
// the verified download and the trimmed install); --plan driver: the offer alone.
#pragma once

#include "app/options.h"
#include "app/step_plan.h"

StepPlan PlanDriver();
// 0 installed, 1 failed, 2 nothing to install, 4 declined or stopped.
int RunDriverCommand(const Options& options);
