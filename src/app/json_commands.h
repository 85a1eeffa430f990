// --json: the command runs as it always does, with everything it prints sent to standard
// error, and standard output carries one JSON document of its result.
#pragma once

#include <string>
#include <vector>

#include "app/options.h"
#include "app/step_plan.h"

// The commands' documents, from what the machine holds after the command.
std::string PlanDocument(const std::vector<StepPlan>& plans, int exitCode);
std::string StatusDocument(const wchar_t* command, int exitCode);
std::string HealthDocument(int exitCode);
std::string ReportDocument(int exitCode);

// Runs `options.command` as the console does and writes its document; its exit code.
int RunJsonCommand(const Options& options, const Arguments& args);
