// The plans of the two steps that install programs: the timer service and Afterburner.
// Each runs the step's own code against the recording view; what only the installed
// program or a measurement can tell is a row that says so.
#pragma once

#include "app/options.h"
#include "app/step_plan.h"

// The service --install would set up, holding --resolution, else the lowest aggregate
// score of the saved runs; without either the period "needs a measurement".
StepPlan PlanTimer(const Options& options);
// What the Afterburner step would write: its settings file, the graphics preferences and
// the logon tasks. The scan's curve is not known before the scan runs, and nothing of the
// configuration is known before Afterburner is installed.
StepPlan PlanAfterburner();
