#include "app/step_names.h"

namespace {

constexpr NamedStep kSteps[] = {
    {L"prepare", L"Prepare", true, L"prepare"},
    {L"ppm", L"CPU Tune", true, L"cpu"},
    {L"gpu", L"GPU Config", true, L"gpu"},
    {L"memory", L"Memory", true, L"memory"},
    {L"storage", L"Storage", true, L"storage"},
    {L"afterburner", L"Afterburner", true, L"afterburner"},
    {L"timer", L"Timer service", true, L"hold"},
    {L"driver", L"GPU driver", false, L"gpuclean"},
};

}  // namespace

std::span<const NamedStep> NamedSteps() { return kSteps; }

const NamedStep* FindStep(const std::wstring& name) {
  for (const NamedStep& step : kSteps) {
    if (name == step.name) return &step;
  }
  return nullptr;
}

std::wstring StepNamesText(bool restorable) {
  std::wstring text;
  for (const NamedStep& step : kSteps) {
    if (restorable && !step.restorable) continue;
    text += (text.empty() ? L"" : L", ") + std::wstring(step.name);
  }
  return text;
}
