// What --plan STEP, --restore STEP and --json chose. Kept beside Options rather than in
// it: ParseOptions fills both, and the console flows that need these read them here.
#pragma once

#include <string>

struct StepChoice {
  // The step --plan STEP or --restore STEP names; empty for --plan of the full flow.
  std::wstring stepName;
  // --json: the command's result as one JSON document on standard output.
  bool json = false;
};

// The process's choice (ParseOptions writes it; tests set it).
StepChoice& CurrentStepChoice();
