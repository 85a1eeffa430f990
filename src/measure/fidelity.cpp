#include "measure/fidelity.h"

#include <algorithm>
#include <cwctype>
#include <optional>
#include <string>

#include "app/output.h"
#include "measure/sweep_grid.h"
#include "platform/console.h"
#include "platform/system.h"

namespace {

constexpr std::size_t kDefaultCandidates = 101;

bool StartsWithNoCase(const std::wstring& text, const wchar_t* prefix) {
  std::size_t i = 0;
  for (; prefix[i] != 0; ++i) {
    if (i >= text.size() || std::towlower(text[i]) != static_cast<std::wint_t>(prefix[i]))
      return false;
  }
  return true;
}

std::optional<Fidelity> ParseChoice(const std::wstring& answer) {
  if (answer[0] == L'1' || StartsWithNoCase(answer, L"low")) return Fidelity::Low;
  if (answer[0] == L'2' || StartsWithNoCase(answer, L"med")) return Fidelity::Medium;
  if (answer[0] == L'3' || StartsWithNoCase(answer, L"high")) return Fidelity::High;
  if (answer[0] == L'4' || StartsWithNoCase(answer, L"adapt")) return Fidelity::Adaptive;
  return std::nullopt;
}

}  // namespace

SweepConfig SweepConfigFor(Fidelity fidelity) {
  SweepConfig config;
  if (fidelity == Fidelity::Adaptive) {
    // Medium's sleeping time, spent where the choice is decided: a first pass cheaper
    // than Medium's three, then rounds of visits long enough that settling is a small
    // share, and Medium's verification.
    const SweepConfig medium = SweepConfigFor(Fidelity::Medium);
    const SweepCounts medium_counts = CountsFor(medium);
    config.samples = 12;
    config.passes = 1;
    config.verifyCount = medium.verifyCount;
    // A twentieth is kept back: the model charges every visit the same settling, and
    // Adaptive settles less often than Medium, so its modelled millisecond sleeps longer.
    config.adaptive.budgetPerCandidateMs =
        0.95 * medium.passes * VisitMs(medium_counts.loop, medium_counts.idle);
    config.adaptive.roundLoop = 30;
    config.adaptive.roundIdle = 15;
    config.adaptive.visitsPerRound = 4;
    config.adaptive.boundaryWakes = 600;
    return config;
  }
  const std::uint32_t divisor = fidelity == Fidelity::Low ? 64 : fidelity == Fidelity::High ? 1 : 8;
  config.passes = fidelity == Fidelity::Low ? 1 : 3;
  config.samples = std::max(150 / divisor, 8u);
  config.verifyCount = std::max(1500 / divisor, 100u);
  return config;
}

FidelityPlan FidelityPlanFor(Fidelity fidelity) {
  const SweepConfig config = SweepConfigFor(fidelity);
  FidelityPlan plan;
  plan.samples = config.samples;
  plan.passes = config.passes;
  plan.verifyCount = config.verifyCount;
  // Two seconds for the baseline and the set-up around the measured time.
  plan.estimatedSeconds =
      EstimateFor(config, CountsFor(config), kDefaultCandidates).totalSeconds + 2;
  return plan;
}

const wchar_t* FidelityName(Fidelity fidelity) {
  switch (fidelity) {
    case Fidelity::Low:
      return L"Low";
    case Fidelity::Medium:
      break;
    case Fidelity::High:
      return L"High";
    case Fidelity::Adaptive:
      return L"Adaptive";
  }
  return L"Medium";
}

Options AskFidelity(const Options& options) {
  platform::Console& console = platform::Sys().console;
  if (options.assumeYes || options.fidelitySet || options.samplesSet ||
      !console.IsConsole(platform::StdStream::kIn)) {
    return options;
  }
  PrintInfo(L"How thoroughly should each interval be measured?");
  for (int number = 1; number <= 3; ++number) {
    const auto fidelity = static_cast<Fidelity>(number - 1);
    const FidelityPlan plan = FidelityPlanFor(fidelity);
    PrintInfo(Format(L"  [%d] %-7ls %3u back-to-back samples, %u pass%ls, verify %u   ~%ls%ls",
                     number, FidelityName(fidelity), plan.samples, plan.passes,
                     plan.passes == 1 ? L"" : L"es", plan.verifyCount,
                     FormatDuration(plan.estimatedSeconds).c_str(),
                     fidelity == Fidelity::Medium ? L"   (default)" : L""));
  }
  const FidelityPlan adaptive = FidelityPlanFor(Fidelity::Adaptive);
  PrintInfo(Format(
      L"  [4] Adaptive %3u back-to-back samples first, then rounds where the choice "
      L"is still open, verify %u   ~%ls",
      adaptive.samples, adaptive.verifyCount, FormatDuration(adaptive.estimatedSeconds).c_str()));
  WriteStandardOutput(L"Choice [2]: ");
  const std::wstring answer = console.ReadLine(32).value_or(std::wstring{});
  Options chosen = options;
  if (answer.empty() || answer[0] == L'\n' || answer[0] == L'\r') return chosen;
  chosen.fidelitySet = true;
  if (const auto fidelity = ParseChoice(answer)) {
    chosen.fidelity = *fidelity;
  } else {
    PrintInfo(L"Unrecognised choice; using medium.");
  }
  return chosen;
}
