#include "gui/screens/welcome_screen.h"

#include <algorithm>
#include <string>

#include "gui/screens/step_screen_parts.h"
#include "gui/step_policy.h"
#include "gui/step_texts.h"
#include "measure/fidelity.h"
#include "support/utf.h"
#include "tweaks/cpu_probe.h"

namespace gui::screens {

using namespace gui::palette;
using support::ToUtf8;

void DrawWelcome(Canvas& canvas, Rect c, const StepScreenModel& m, InputRouter& router) {
  const float left = std::min(600.0f, c.width * 0.48f);
  float y = c.y;
  canvas.Text("VELTRANE", {c.x, y, left, 34}, TextStyle::kScreenTitle, kCoolWhite);
  canvas.Text("Orvandel", {c.x, y + 34, left, 18}, TextStyle::kCaption, kIcy);
  y = Paragraph(
      canvas, {c.x, y + 58, left, 0},
      "Timer resolution, CPU power, GPU, memory, and storage. Low-level settings are tuned to "
      "harden the machine for a more responsive, lower-latency configuration, without unneeded "
      "versatility or fluff. Perfect for gamers and HPC. Uncheck any step you want to skip. "
      "Begin makes a restore point first, measures timing next, then runs the remaining steps "
      "in a safe order. It asks only before a driver install or Afterburner.",
      120);
  canvas.Text("Select the steps to run  -  everything is on by default", {c.x, y, left, 22},
              TextStyle::kHeading, kCoolWhite);
  y += 30;
  const float itemHeight = std::clamp((c.Bottom() - y) / 9.0f - 6, 26.0f, 46.0f);
  // An item too short for two lines keeps its name alone rather than one over the other.
  const bool subtitles = itemHeight >= 44;
  for (int i = 0; i < kStepCount; ++i) {
    const auto at = static_cast<std::size_t>(i);
    DrawCheckItem(canvas, router, {c.x, y, left, itemHeight}, kStepNames[at],
                  subtitles ? Subtitle(i) : std::string_view(), m.tune.selected[at],
                  kCheckFirst + i);
    y += itemHeight + 6;
  }

  const float rx = c.x + left + 40;
  const float rw = c.Right() - rx;
  float ry = c.y;
  ButtonRow(canvas, router, {rx, ry, rw, 0},
            {{"Select all", kSelectAll, ButtonKind::kSecondary, 0},
             {"Clear", kClearSelection, ButtonKind::kSecondary, 0}});
  ry += kButtonHeight + 28;
  const bool cpuWarning =
      ShowCpuWarningOnSelection(m.cpu.cpuClass, m.tune.Selected(StepIndex::Cpu));
  if (m.tune.Selected(StepIndex::Measure)) {
    canvas.Text("How thoroughly should each interval be measured?", {rx, ry, rw, 22},
                TextStyle::kHeading, kCoolWhite);
    ry += 30;
    float x = rx;
    for (int f = 0; f < kFidelityCount; ++f) {
      const auto fidelity = static_cast<Fidelity>(f);
      const std::string label = ToUtf8(FidelityChoiceLabel(fidelity));
      const float w = ButtonWidth(canvas, label, 130);
      // A choice that would leave the column starts a second row.
      if (x > rx && x + w > rx + rw) {
        x = rx;
        ry += kButtonHeight + kGap;
      }
      DrawButton(canvas, router, {x, ry, w, kButtonHeight}, label, kFidelityFirst + f,
                 m.fidelity == f ? ButtonKind::kPrimary : ButtonKind::kSecondary,
                 kControlNeverDefault);
      x += w + kGap;
    }
    ry += kButtonHeight + 8;
    const auto fidelity = static_cast<Fidelity>(m.fidelity);
    canvas.Text(ToUtf8(FidelityDetailLine(fidelity, FidelityPlanFor(fidelity))), {rx, ry, rw, 20},
                TextStyle::kSmall, kIcy);
    ry += 40;
  }
  if (cpuWarning) {
    // A full tune starts CPU Tune without its confirm screen, so its warning shows here.
    ry = Paragraph(canvas, {rx, ry, rw, 0},
                   "CPU Tune: A 5 s check interval delays turbo boost. Apply this only if the "
                   "multiplier is locked in BIOS.",
                   44, TextStyle::kBody, kCoral);
  }
  ry = Paragraph(canvas, {rx, ry, rw, 0},
                 "The restart screen lists the BIOS settings to set by hand. Press Enter to "
                 "begin.",
                 44);
  const bool any =
      std::any_of(m.tune.selected.begin(), m.tune.selected.end(), [](bool b) { return b; });
  if (any) {
    DrawButton(canvas, router, {rx, ry, 220, kButtonHeight + 6}, "Begin", kBegin,
               ButtonKind::kPrimary);
  } else {
    canvas.Text("Select at least one step to tune", {rx, ry, rw, kButtonHeight},
                TextStyle::kHeading, kCoral, Align::kLeading, Align::kCenter);
  }
  DrawButton(canvas, router, {rx, ry + kButtonHeight + 24, 160, kButtonHeight}, "Health",
             kOpenHealth);
  if (m.updateDownloading) {
    canvas.Text("Downloading the update…", {rx, ry + 2 * kButtonHeight + 40, rw, 22},
                TextStyle::kBody, kIcy);
  }
}

}  // namespace gui::screens
