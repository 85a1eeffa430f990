// Texts of the step screens that are computed rather than quoted: the fidelity choices'
// duration labels and detail line, a tweak step's summary, the GPU probe line, and paths cut
// in the middle to fit a row.
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "measure/fidelity.h"
#include "tweaks/gpu_probe.h"
#include "tweaks/tweak_row.h"

namespace gui {

// "~10 s" up to 89 s (to the nearest 5 s, at least 5), then "~3 min 20 s", "~4 min".
std::wstring FidelityDurationLabel(double estimatedSeconds);
// "Default. 18 back-to-back and 9 after idle, 3 passes" (the prefix only for Medium).
// "%s   %s": the fidelity's name and its duration label, on its choice buttons.
std::wstring FidelityChoiceLabel(Fidelity fidelity);
std::wstring FidelityDetailLine(Fidelity fidelity, const FidelityPlan& plan);
// `text` unchanged when it has at most `maxChars` characters, else its start and end joined
// by "…" in `maxChars` characters: a path keeps its drive and its file name.
std::wstring MiddleEllipsis(const std::wstring& text, std::size_t maxChars);
// "%s applied", or "%s skipped" for a step that finished without working any of its rows.
std::string TweakSummary(const std::string& stepName, std::span<const TweakRow> rows,
                         bool finished);
// The GPU probe's summary, with "  |  reapplying current values" once GPU Config has run.
std::wstring GpuConfirmSummary(const GpuProbeView& probe);

}  // namespace gui
