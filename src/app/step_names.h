// The steps --plan and --restore name, in the order of the full flow.
#pragma once

#include <span>
#include <string>

struct NamedStep {
  const wchar_t* name;          // as typed: "ppm"
  const wchar_t* title;         // as shown: "CPU Tune"
  bool restorable;              // --restore takes it (the driver is not a setting)
  const wchar_t* selectionKey;  // the window's step key ("cpu"), whose choice Health reads
};

std::span<const NamedStep> NamedSteps();
const NamedStep* FindStep(const std::wstring& name);
// "prepare, ppm, ..." of the steps --plan (or, with `restorable`, --restore) takes.
std::wstring StepNamesText(bool restorable);
