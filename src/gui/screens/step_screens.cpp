/*
 * Draws the tuning flow's screens from one StepScreenModel, with DrawStepScreen choosing the
 * screen by m.stage. StepOfStage turns a stage into a step index, and the step screens use it to
 * read that step's state in m.tune and its feed snapshot through FeedFor. Drawing and input
 * registration happen in the same pass: each button is drawn with an id into the InputRouter.
 * Layout flows downward by threading y through Paragraph and fixed pixel offsets. The full tune
 * screen shows several steps as cards at once, reusing the step-card, driver-decision and
 * output-line helpers.
 */
#include "gui/screens/step_screens.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "gui/card_layout.h"
#include "gui/driver_flow.h"
#include "gui/panel_texts.h"
#include "gui/screens/widgets.h"
#include "gui/step_policy.h"
#include "gui/step_texts.h"
#include "gui/transition.h"
#include "measure/fidelity.h"
#include "support/utf.h"
#include "tweaks/cpu_probe.h"

namespace gui::screens {
namespace {

using namespace gui::palette;
using support::ToUtf8;

// Button height and the spacing used throughout the layouts below; positions such as c.Bottom() -
// kButtonHeight are built from them.
constexpr float kButtonHeight = 38;
constexpr float kGap = 12;

std::string Subtitle(int step) { return ToUtf8(Step(step).subtitle); }

// A null feed array or a negative step yields the static empty snapshot, so screens can read its
// fields without checking; any other step must index the feed array.
const FeedSnapshot& FeedFor(const StepScreenModel& m, int step) {
  static const FeedSnapshot kEmpty;
  return m.feeds != nullptr && step >= 0 ? (*m.feeds)[static_cast<std::size_t>(step)] : kEmpty;
}

// A row of buttons from the left edge of `area` at its top; returns the row's height.
struct ButtonSpec {
  // Drawn on the button and passed to ButtonWidth to size it.
  std::string label;
  // Id the button registers with the InputRouter, such as kPrimary or kSkip.
  int id;
  ButtonKind kind;
  // Passed unchanged to DrawButton; this file uses 0 or kControlNeverDefault.
  std::uint32_t flags;
};
float ButtonRow(Canvas& canvas, InputRouter& router, Rect area,
                std::initializer_list<ButtonSpec> buttons) {
  float x = area.x;
  for (const ButtonSpec& b : buttons) {
    // Widths come from the labels, so buttons 100 and 80 px wide occupy area.x to area.x+192 with
    // the 12 px gap between them.
    const float w = ButtonWidth(canvas, b.label);
    DrawButton(canvas, router, {x, area.y, w, kButtonHeight}, b.label, b.id, b.kind, b.flags);
    x += w + kGap;
  }
  return kButtonHeight;
}

// A block of wrapped body text; returns where the next block starts.
float Paragraph(Canvas& canvas, Rect area, std::string_view text, float height,
                TextStyle style = TextStyle::kBody, Color color = kIcy) {
  // The block's height is the caller's figure rather than measured from the text; the next block
  // starts kGap below it.
  canvas.Text(text, {area.x, area.y, area.width, height}, style, color);
  return area.y + height + kGap;
}

// ---- Welcome: the selection ----

void DrawWelcome(Canvas& canvas, Rect c, const StepScreenModel& m, InputRouter& router) {
  // Left column is 48% of the content width, capped at 600: 1000 px gives 480, and 1400 px gives
  // 600 instead of 672.
  const float left = std::min(600.0f, c.width * 0.48f);
  float y = c.y;
  canvas.Text("VELTRANE", {c.x, y, left, 34}, TextStyle::kScreenTitle, kCoolWhite);
  canvas.Text("Orvandel", {c.x, y + 34, left, 18}, TextStyle::kCaption, kIcy);
  // y becomes the block's end: c.y + 58 + 120 + 12 = c.y + 190.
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
  // Splits the remaining height into nine slots less the 6 px gap, held between 30 and 46: 360 px
  // remaining gives 40 - 6 = 34.
  const float itemHeight = std::clamp((c.Bottom() - y) / 9.0f - 6, 30.0f, 46.0f);
  for (int i = 0; i < kStepCount; ++i) {
    const auto at = static_cast<std::size_t>(i);
    // Checkbox ids run from kCheckFirst in step order, so a click maps back to step i.
    DrawCheckItem(canvas, router, {c.x, y, left, itemHeight}, kStepNames[at], Subtitle(i),
                  m.tune.selected[at], kCheckFirst + i);
    y += itemHeight + 6;
  }

  // Right column starts 40 px past the left column and runs to the content's right edge.
  const float rx = c.x + left + 40;
  const float rw = c.Right() - rx;
  float ry = c.y;
  ButtonRow(canvas, router, {rx, ry, rw, 0},
            {{"Select all", kSelectAll, ButtonKind::kSecondary, 0},
             {"Clear", kClearSelection, ButtonKind::kSecondary, 0}});
  // Moves below the button row plus 28 px of space.
  ry += kButtonHeight + 28;
  // Depends on the CPU class in m.cpu and on whether CPU Tune is selected; it is drawn after the
  // fidelity choices.
  const bool cpuWarning =
      ShowCpuWarningOnSelection(m.cpu.cpuClass, m.tune.Selected(StepIndex::Cpu));
  // Fidelity choices are shown only while the Measure step is selected.
  if (m.tune.Selected(StepIndex::Measure)) {
    canvas.Text("How thoroughly should each interval be measured?", {rx, ry, rw, 22},
                TextStyle::kHeading, kCoolWhite);
    ry += 30;
    float x = rx;
    for (int f = 0; f < kFidelityCount; ++f) {
      // One button per Fidelity value, from 0 up to kFidelityCount - 1; the current m.fidelity is
      // drawn primary and the rest secondary.
      const auto fidelity = static_cast<Fidelity>(f);
      const std::string label = ToUtf8(FidelityChoiceLabel(fidelity));
      const float w = ButtonWidth(canvas, label, 130);
      // Ids kFidelityFirst + f map a click back to Fidelity value f.
      DrawButton(canvas, router, {x, ry, w, kButtonHeight}, label, kFidelityFirst + f,
                 m.fidelity == f ? ButtonKind::kPrimary : ButtonKind::kSecondary,
                 kControlNeverDefault);
      x += w + kGap;
    }
    ry += kButtonHeight + 8;
    const auto fidelity = static_cast<Fidelity>(m.fidelity);
    // The detail line describes the plan FidelityPlanFor returns for the current choice.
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
  // Begin needs at least one selected step; otherwise a coral prompt takes its place at the same
  // position.
  const bool any =
      std::any_of(m.tune.selected.begin(), m.tune.selected.end(), [](bool b) { return b; });
  if (any) {
    DrawButton(canvas, router, {rx, ry, 220, kButtonHeight + 6}, "Begin", kBegin,
               ButtonKind::kPrimary);
  } else {
    canvas.Text("Select at least one step to tune", {rx, ry, rw, kButtonHeight},
                TextStyle::kHeading, kCoral, Align::kLeading, Align::kCenter);
  }
  // Health sits kButtonHeight + 24 below ry whether Begin or the prompt is shown.
  DrawButton(canvas, router, {rx, ry + kButtonHeight + 24, 160, kButtonHeight}, "Health",
             kOpenHealth);
}

// ---- Confirm screens ----

struct ConfirmText {
  // Stage whose confirm screen uses these strings; DrawConfirm matches on it.
  Stage stage;
  // Title, body text and primary button label, all string literals with static storage.
  const char *title, *explanation, *primary;
};

// Text for the confirm stages other than CpuConfirm, whose text DrawConfirm builds from m.cpu.
constexpr ConfirmText kConfirms[] = {
    {Stage::PrepareConfirm, "Create a restore point first",
     "Writes a System Restore checkpoint named 'Veltrane pre-tune'. Use it to roll back if a "
     "later change is unstable. This can take a minute.",
     "Continue  -  create restore point"},
    {Stage::AfterburnerConfirm, "Afterburner and RivaTuner",
     "The Afterburner download and the OC scan take about 30 minutes. MSI Afterburner 4.6.6 and "
     "RivaTuner are installed if they are missing. On an NVIDIA GPU the scanner starts on its "
     "own. The curve it finds is applied to the current settings, saved as profile 1, and "
     "applied every time you log on. This step does not change the GPU driver.",
     "Continue  -  install and scan"},
    {Stage::MemoryConfirm, "Pagefile and memory compression",
     "Keeps a system-managed pagefile so commit never hits a zero-pagefile cliff, and turns off "
     "memory compression so standby pages are not compressed on a CPU thread.",
     "Continue  -  apply memory tweaks"},
    {Stage::StorageConfirm, "SSD, PCIe, USB, TRIM",
     "PCIe ASPM off, disks never spun down, USB selective suspend off, TRIM on, "
     "SysMain/Superfetch disabled, hibernate off, write cache on, NTFS last-access timestamps "
     "off. Windows Search is left running so Start-menu search still works.",
     "Continue  -  apply storage tweaks"},
    {Stage::GpuConfirm, "GPU Config",
     "Writes Windows and driver latency settings: hardware-accelerated GPU scheduling, Game DVR "
     "and overlay off, NVIDIA global 3D (prefer maximum performance, high-performance "
     "filtering, VSync off, ultra low latency, ReBAR, CUDA P2 off, Ansel off), and AMD Anti-Lag "
     "/ ULPS.",
     "Continue  -  apply GPU tweaks"},
};

void DrawConfirm(Canvas& canvas, Rect c, const StepScreenModel& m, InputRouter& router) {
  // Card is at most 820 by 360; the inner rect is inset 24 px on the sides and 20 px top and
  // bottom.
  const Rect card{c.x, c.y, std::min(c.width, 820.0f), std::min(c.height, 360.0f)};
  DrawCard(canvas, card);
  const Rect in{card.x + 24, card.y + 20, card.width - 48, card.height - 40};
  float y = in.y;
  std::string title, explanation, primary;
  Color explanationColor = kIcy;
  // CPU wording depends on the class: a locked CPU gets the explanation and the apply label, while
  // dynamic or unclear CPUs get the turbo warning in coral and "Continue anyway".
  if (m.stage == Stage::CpuConfirm) {
    title = "CPU Tune";
    const bool locked = m.cpu.cpuClass == kCpuLocked;
    // kCpuLocked, kCpuDynamic, and any other class shown as unclear, colored icy, coral and steel
    // in the same order.
    const char* banner = locked                          ? "LOCKED / STATIC FREQUENCY"
                         : m.cpu.cpuClass == kCpuDynamic ? "DYNAMIC BOOST (TURBO / PBO)"
                                                         : "MULTIPLIER UNCLEAR";
    canvas.Text(title, {in.x, y, in.width, 30}, TextStyle::kSectionTitle, kCoolWhite);
    y += 34;
    canvas.Text(banner, {in.x, y, in.width, 26}, TextStyle::kHeading,
                locked ? kIcy : (m.cpu.cpuClass == kCpuDynamic ? kCoral : kSteel));
    y += 28;
    char line[256];
    // snprintf cuts the line to 255 characters if the CPU name is long; ppmApplied adds a note
    // that current values will be reapplied.
    std::snprintf(line, sizeof line, "%s   %u logical   idle %u MHz  busy %u MHz  cap %u MHz%s%s",
                  ToUtf8(m.cpu.name).c_str(), m.cpu.logicalCount, m.cpu.idleMhz, m.cpu.busyMhz,
                  m.cpu.capMhz, m.cpu.hybrid ? "   hybrid" : "",
                  m.cpu.ppmApplied ? "  |  reapplying current values" : "");
    canvas.Text(line, {in.x, y, in.width, 20}, TextStyle::kSmall, kIcy);
    y += 30;
    explanation = locked ? "On a locked clock the kernel still wakes every ~15 ms to re-evaluate "
                           "P-states and parked cores. Those DPCs steal slices from the game and "
                           "audio threads. This step disables parking, pins the processor at "
                           "100%, and sets the check interval to 5 s."
                         : "A 5 s check interval delays turbo boost. Apply this only if the "
                           "multiplier is locked in BIOS.";
    if (!locked) explanationColor = kCoral;
    primary = locked ? "Continue  -  apply CPU tweaks" : "Continue anyway";
  } else {
    // Linear scan of kConfirms: a stage with no entry leaves title, explanation and primary empty,
    // and since the loop does not stop, a later matching entry would replace an earlier one.
    for (const ConfirmText& t : kConfirms) {
      if (t.stage != m.stage) continue;
      title = t.title;
      explanation = t.explanation;
      primary = t.primary;
    }
    canvas.Text(title, {in.x, y, in.width, 30}, TextStyle::kSectionTitle, kCoolWhite);
    y += 36;
    // The summary line appears only on the GPU confirm, and only when m.gpuSummary has text.
    if (m.stage == Stage::GpuConfirm && !m.gpuSummary.empty()) {
      canvas.Text(ToUtf8(m.gpuSummary), {in.x, y, in.width, 20}, TextStyle::kSmall, kIcy);
      y += 28;
    }
  }
  // The explanation block is 110 px high; the buttons are anchored to the card's inner bottom, not
  // to y.
  y = Paragraph(canvas, {in.x, y, in.width, 0}, explanation, 110, TextStyle::kBody,
                explanationColor);
  ButtonRow(canvas, router, {in.x, in.Bottom() - kButtonHeight, in.width, 0},
            {{primary, kPrimary, ButtonKind::kPrimary, 0},
             {"Skip this step", kSkip, ButtonKind::kSecondary, 0}});
}

// ---- Running, done and failure screens of the tweak steps ----

// A row's state as a drawn mark rather than a glyph, so it shows whatever fonts the
// machine has: a dot waiting, three dots running, a tick done, a cross failed.
void DrawRowMark(Canvas& canvas, Rect box, std::int32_t state) {
  // Center of the box; the marks are drawn at fixed sizes around it, whatever the box size.
  const float cx = box.x + box.width / 2, cy = box.y + box.height / 2;
  switch (state) {
    // State 1: three 3 px dots spaced 5 px apart, centered on cx.
    case 1:
      for (int i = -1; i <= 1; ++i) {
        canvas.FillRoundedRect({cx + 5.0f * static_cast<float>(i) - 1.5f, cy - 1.5f, 3, 3}, 1.5f,
                               kIcy);
      }
      return;
    // State 2: a 2 px tick through three points.
    case 2: {
      const Point tick[] = {{cx - 5, cy}, {cx - 1.5f, cy + 4}, {cx + 5, cy - 5}};
      canvas.Polyline(tick, kIcy, 2);
      return;
    }
    // State 3: a coral cross made of two 9 px diagonals.
    case 3:
      canvas.Line({cx - 4.5f, cy - 4.5f}, {cx + 4.5f, cy + 4.5f}, kCoral, 2);
      canvas.Line({cx - 4.5f, cy + 4.5f}, {cx + 4.5f, cy - 4.5f}, kCoral, 2);
      return;
    // Any other value, including 0, draws one steel dot.
    default:
      canvas.FillRoundedRect({cx - 1.5f, cy - 1.5f, 3, 3}, 1.5f, kSteel);
      return;
  }
}

void DrawRows(Canvas& canvas, Rect area, const FeedSnapshot& feed) {
  float y = area.y;
  for (const TweakRow& row : feed.rows) {
    // Stops before a 22 px row would cross the area's bottom, so rows that do not fit are dropped
    // rather than clipped; rows are 24 px apart.
    if (y + 22 > area.Bottom()) break;
    DrawRowMark(canvas, {area.x, y, 20, 22}, row.state);
    // After a 24 px mark column, the title takes 45% of the width and the detail takes the rest:
    // at 400 px wide the title spans x+24 to x+204 and the detail x+204 to x+400.
    canvas.Text(ToUtf8(row.title), {area.x + 24, y, area.width * 0.45f, 22}, TextStyle::kSmall,
                kCoolWhite, Align::kLeading, Align::kCenter);
    canvas.Text(ToUtf8(row.detail),
                {area.x + 24 + area.width * 0.45f, y, area.width * 0.55f - 24, 22},
                TextStyle::kSmall, kIcy, Align::kLeading, Align::kCenter);
    y += 24;
  }
}

void DrawLines(Canvas& canvas, Rect area, const FeedSnapshot& feed) {
  const int fit = static_cast<int>(area.height / 18);
  const int count = static_cast<int>(feed.lines.size());
  float y = area.y;
  for (int i = std::max(0, count - fit); i < count; ++i) {
    canvas.Text(ToUtf8(feed.lines[static_cast<std::size_t>(i)]), {area.x, y, area.width, 18},
                TextStyle::kSmallNumbers, kIcy);
    y += 18;
  }
}

void DrawResultBanner(Canvas& canvas, Rect area, const FeedSnapshot& feed, bool failed) {
  // With failed set, both the title and the detail are drawn in coral.
  canvas.Text(ToUtf8(feed.title), {area.x, area.y, area.width, 30}, TextStyle::kBanner,
              failed ? kCoral : kCoolWhite);
  canvas.Text(ToUtf8(feed.detail), {area.x, area.y + 32, area.width, 22}, TextStyle::kHeading,
              failed ? kCoral : kIcy);
}

void DrawTweakProgress(Canvas& canvas, Rect c, const StepScreenModel& m, InputRouter& router,
                       int step) {
  const FeedSnapshot& feed = FeedFor(m, step);
  const StepState state = m.tune.state[static_cast<std::size_t>(step)];
  // Only StepState::Finished counts as done here; it switches the status text and the button
  // below.
  const bool done = IsEnded(state) && state == StepState::Finished;
  DrawResultBanner(canvas, {c.x, c.y, c.width, 60}, feed, false);
  int rowsDone = 0;
  // Rows in state 2 (done) and state 3 (failed) both count as handled, so 3 such rows out of 5
  // read "3 / 5".
  for (const TweakRow& r : feed.rows) rowsDone += (r.state == 2 || r.state == 3) ? 1 : 0;
  const std::string progress =
      feed.rows.empty() ? std::string("Preparing…")
                        : std::to_string(rowsDone) + " / " + std::to_string(feed.rows.size());
  canvas.Text(std::string(kStepNames[static_cast<std::size_t>(step)]) + " applied",
              {c.x, c.y + 66, c.width / 2, 22}, TextStyle::kHeading, kCoolWhite);
  canvas.Text(progress, {c.x + c.width / 2, c.y + 66, c.width / 2, 22}, TextStyle::kNumbers, kIcy,
              Align::kTrailing);
  DrawProgressBar(canvas, {c.x, c.y + 94, c.width, 6}, CardProgress(feed.fraction, feed.rows),
                  m.seconds);
  // The list starts 112 px down, below the 60 px banner, the heading at 66 and the 6 px bar at 94.
  const float listTop = c.y + 112;
  // Leaves kButtonHeight plus 80 px at the bottom for the status text and the button.
  const float listHeight = c.height - 112 - kButtonHeight - 80;
  // Rows take the left 62% and output lines the right 36%, with a 2% gap between them.
  DrawRows(canvas, {c.x, listTop, c.width * 0.62f, listHeight}, feed);
  DrawLines(canvas, {c.x + c.width * 0.64f, listTop, c.width * 0.36f, listHeight}, feed);
  std::string status;
  if (!done) {
    status = feed.detail.empty() ? "Writing settings." : ToUtf8(feed.detail);
  } else if (m.stage == Stage::AfterburnerDone && m.driverAfterAfterburner) {
    status =
        "Complete. A later driver install may have cleared the curve. Run this step again "
        "if the overclock is gone.";
  } else {
    status = "Complete.";
  }
  // Status text sits 60 px above the bottom-anchored button and is 44 px high.
  canvas.Text(status, {c.x, c.Bottom() - kButtonHeight - 60, c.width, 44}, TextStyle::kBody, kIcy);
  // Continue appears once the step is Finished; until then a danger Stop button with
  // kControlNeverDefault takes its place.
  if (done) {
    DrawButton(canvas, router, {c.x, c.Bottom() - kButtonHeight, 180, kButtonHeight}, "Continue",
               kPrimary, ButtonKind::kPrimary);
  } else {
    DrawButton(canvas, router, {c.x, c.Bottom() - kButtonHeight, 140, kButtonHeight}, "Stop", kStop,
               ButtonKind::kDanger, kControlNeverDefault);
  }
}

void DrawFailure(Canvas& canvas, Rect c, const StepScreenModel& m, InputRouter& router, int step) {
  // step must index m.tune.state; DrawStepScreen passes StepOfStage(m.stage).
  const bool stopped = m.tune.state[static_cast<std::size_t>(step)] == StepState::Stopped;
  canvas.Text(ToUtf8(StepEndHeading(stopped)), {c.x, c.y, c.width, 34}, TextStyle::kBanner, kCoral);
  std::string message, followUp, retry = "Retry";
  // serviceState == 1 changes the text pair only for the CPU and GPU failures below.
  const bool serviceHolding = FeedFor(m, step).system.serviceState == 1;
  switch (m.stage) {
    case Stage::PrepareFailed:
      message = "Restore point could not be created. System Protection may be off.";
      break;
    case Stage::CpuFailed:
    case Stage::GpuFailed: {
      const bool gpu = m.stage == Stage::GpuFailed;
      const FailureTexts t = TweakFailureTexts(gpu, serviceHolding);
      message = ToUtf8(t.message);
      followUp = ToUtf8(t.followUp);
      retry = gpu ? "Retry GPU" : "Retry PPM";
      break;
    }
    case Stage::AfterburnerFailed:
      message = "Afterburner failed - see the log. The GPU driver settings are unchanged.";
      break;
    case Stage::MemoryFailed:
      message = "Memory tweaks failed - see the log. Earlier writes are still in place.";
      break;
    // StorageFailed, and any stage not listed above, falls through to this text.
    default:
      message = "Storage tweaks failed - see the log. Retry, or skip to Review.";
      break;
  }
  // The message at c.y+48, 48 px high, puts the next block at c.y+108; a 44 px follow-up moves it
  // to c.y+164.
  float y = Paragraph(canvas, {c.x, c.y + 48, std::min(c.width, 820.0f), 0}, message, 48,
                      TextStyle::kLead, kCoolWhite);
  if (!followUp.empty())
    y = Paragraph(canvas, {c.x, y, std::min(c.width, 820.0f), 0}, followUp, 44);
  // Output lines fill the space down to 20 px above the button row.
  DrawLines(canvas, {c.x, y, c.width, c.Bottom() - y - kButtonHeight - 20}, FeedFor(m, step));
  ButtonRow(
      canvas, router, {c.x, c.Bottom() - kButtonHeight, c.width, 0},
      {{retry, kPrimary, ButtonKind::kPrimary, 0}, {"Skip", kSkip, ButtonKind::kSecondary, 0}});
}

// ---- Measure and Hold ----

void DrawMeasureRunning(Canvas& canvas, Rect c, const StepScreenModel& m, InputRouter& router) {
  // The feed is looked up by StepIndex::Measure directly, not through a stage-derived step.
  const FeedSnapshot& feed = FeedFor(m, static_cast<int>(StepIndex::Measure));
  // The heading reads "starting" until the run reports a detail.
  canvas.Text(feed.detail.empty() ? std::string("starting") : ToUtf8(feed.detail),
              {c.x, c.y, c.width, 26}, TextStyle::kHeading, kCoolWhite);
  if (feed.hasBaseline) {
    // %+.2f shows the sign, so a median of 0.5 prints +0.50.
    canvas.Text(Printf("untuned Sleep(1) overshoots by %+.2f ms  -  default ~15.6 ms clock",
                       feed.baseline.median),
                {c.x, c.y + 30, c.width, 20}, TextStyle::kSmall, kIcy);
  }
  // Fractions at or below 0.001 are passed as -1 instead of their value.
  DrawProgressBar(canvas, {c.x, c.y + 60, c.width, 8}, feed.fraction > 0.001 ? feed.fraction : -1,
                  m.seconds);
  if (feed.remaining > 0) {
    // Adding 0.5 before truncating rounds to the nearest second: 12.4 gives 12, 12.5 gives 13.
    canvas.Text("about " + std::to_string(static_cast<int>(feed.remaining + 0.5)) + " s left",
                {c.x, c.y + 74, c.width, 20}, TextStyle::kNumbers, kIcy, Align::kTrailing);
  }
  // The charts fill the middle, below the status lines; the newest line of the run's output
  // sits beside the Stop button.
  if (m.charts != nullptr) {
    // Charts span from 100 px down to 60 px above the bottom, clear of the button row.
    DrawMeasurePanels(canvas, {c.x, c.y + 100, c.width, c.height - 160}, *m.charts, feed);
  }
  if (!feed.lines.empty()) {
    // The 160 px offset clears the 140 px Stop button plus a 20 px gap.
    canvas.Text(ToUtf8(feed.lines.back()),
                {c.x + 160, c.Bottom() - kButtonHeight, c.width - 160, kButtonHeight},
                TextStyle::kSmallNumbers, kIcy, Align::kLeading, Align::kCenter);
  }
  DrawButton(canvas, router, {c.x, c.Bottom() - kButtonHeight, 140, kButtonHeight}, "Stop", kStop,
             ButtonKind::kDanger, kControlNeverDefault);
}

void DrawMeasureFailed(Canvas& canvas, Rect c, const StepScreenModel& m, InputRouter& router) {
  // Stopped and failed runs share this screen; only the banner differs.
  const bool stopped = m.stage == Stage::MeasureStopped;
  canvas.Text(stopped ? "Benchmark stopped" : "Benchmark failed", {c.x, c.y, c.width, 34},
              TextStyle::kBanner, kCoral);
  // Shows m.result.error, or "Nothing was changed." when it is empty.
  Paragraph(canvas, {c.x, c.y + 48, std::min(c.width, 820.0f), 0},
            m.result.error.empty() ? std::string("Nothing was changed.") : ToUtf8(m.result.error),
            60, TextStyle::kLead, kCoolWhite);
  ButtonRow(canvas, router, {c.x, c.y + 130, c.width, 0},
            {{"Try again", kPrimary, ButtonKind::kPrimary, 0},
             {"Open log", kOpenLog, ButtonKind::kSecondary, 0}});
}

// Behind the value a finished run chose: a glow that pops out past the value's width and
// settles, pulsing while the celebration rises, then fading as it completes.
void DrawCelebration(Canvas& canvas, Rect c, const std::string& value, float celebration,
                     double seconds) {
  // The glow is sized from the rendered width of the value in the hero style.
  const float width = canvas.MeasureText(value, TextStyle::kHeroValue).width;
  const float pop = static_cast<float>(BannerPopScale(celebration));
  // pulse swings between 0 and 1 with a period of 2π/5, about 1.26 s.
  const float pulse = 0.5f + 0.5f * static_cast<float>(std::sin(5.0 * seconds));
  // Alpha runs from 0.25–0.45 at celebration 0 down to zero at celebration 1.
  const float glow = (1.0f - celebration) * (0.25f + 0.2f * pulse);
  // The value is padded 24 px on each side and scaled by pop; subtracting half the growth keeps it
  // centered: width 200 and pop 1.1 give 272.8, drawn from c.x - 24 - 12.4.
  const float grown = (width + 48) * pop;
  canvas.FillRoundedRect({c.x - 24 + (width + 48 - grown) / 2, c.y - 6, grown, 64}, 14,
                         WithAlpha(kElectric, glow));
  // The underline is 56 px below the top, its width capped at 1.2 times the value's width; its
  // alpha rises from 0.4 to 1 as celebration reaches 1.
  canvas.FillRect({c.x, c.y + 56, width * std::min(pop, 1.2f), 3},
                  WithAlpha(kIcy, 0.4f + 0.6f * celebration));
}

void DrawResult(Canvas& canvas, Rect c, const StepScreenModel& m, InputRouter& router) {
  const ResultView& r = m.result;
  // A resolution set in options that was not measured overrides the run's result.
  const bool given = m.optionResolution != 0 && !m.optionMeasured;
  // Priority is the given option, then holdValue, then selected; 0 means no value.
  const std::uint32_t hold =
      given ? m.optionResolution : (r.holdValue != 0 ? r.holdValue : r.selected);
  // Only HoldDone and MeasureDone celebrate; other stages use 0, which skips the glow.
  const float celebration = m.stage == Stage::HoldDone      ? m.holdCelebration
                            : m.stage == Stage::MeasureDone ? m.measureCelebration
                                                            : 0.0f;
  // Values are in 1/10000 ms units: 5000 prints "0.5000 ms", and 0 prints "-".
  const std::string value = hold != 0 ? Printf("%.4f ms", hold / 10000.0) : std::string("-");
  if (celebration > 0 && hold != 0) DrawCelebration(canvas, c, value, celebration, m.seconds);
  canvas.Text(value, {c.x, c.y, c.width, 52}, TextStyle::kHeroValue, kCoolWhite);
  float y = c.y + 60;
  // The explanation lines appear only when the value was not given and the run selected a value.
  if (!given && r.selected != 0) {
    const std::string how =
        r.holdValue != 0 && r.holdValue != r.selected
            ? Printf("lowest aggregate score. This run verified %.4f ms", r.selected / 10000.0)
            : Printf("best measured %.4f ms  +  %.4f ms safety margin", r.bestMeasured / 10000.0,
                     r.margin / 10000.0);
    canvas.Text(how, {c.x, y, c.width, 22}, TextStyle::kHeading, kIcy);
    y += 26;
    char stats[200];
    // From the aggregate the statistics are this run's; otherwise they verified the value.
    const bool fromAggregate = r.holdValue != 0 && r.holdValue != r.selected;
    // Formatted into a 200-byte buffer; longer output is cut off.
    std::snprintf(stats, sizeof stats,
                  "%s%u samples: median %+.4f, mean %+.4f, %.1f%% missed a tick",
                  fromAggregate ? "this run, " : "verified over ", r.loop.count, r.loop.median,
                  r.loop.mean, r.loop.latePct);
    canvas.Text(stats, {c.x, y, c.width, 20}, TextStyle::kSmall, kIcy);
    y += 34;
  }
  // The Hold step's feed, read by the HoldRunning and failed branches.
  const FeedSnapshot& hf = FeedFor(m, static_cast<int>(StepIndex::Hold));
  switch (m.stage) {
    case Stage::MeasureDone: {
      const bool holdSelected = m.tune.Selected(StepIndex::Hold);
      // Three cases: Hold not selected, a value to hold, or no measured value.
      const char* line = !holdSelected ? "The boot service will not be installed. Continue to the "
                                         "next selected step."
                         : hold != 0   ? "The boot service installs on its own and holds this "
                                         "period at every startup."
                                       : "There is no measured period yet, so the boot service was "
                                         "not installed.";
      Paragraph(canvas, {c.x, y, c.width, 0}, line, 44, TextStyle::kLead, kCoolWhite);
      ButtonRow(canvas, router, {c.x, c.Bottom() - kButtonHeight, c.width, 0},
                {{"Continue", kPrimary, ButtonKind::kPrimary, 0},
                 {"Close", kCloseWindow, ButtonKind::kSecondary, 0}});
      break;
    }
    // While the service installs there are no buttons; output lines fill the rest of the screen.
    case Stage::HoldRunning:
      canvas.Text("Installing the auto-start service…", {c.x, y, c.width, 26}, TextStyle::kLead,
                  kCoolWhite);
      canvas.Text(ToUtf8(hf.detail), {c.x, y + 30, c.width, 22}, TextStyle::kBody, kIcy);
      DrawLines(canvas, {c.x, y + 64, c.width, c.Bottom() - y - 64}, hf);
      break;
    case Stage::HoldDone:
      canvas.Text(Printf("Service running: holding %.4f ms now and at every boot", hold / 10000.0),
                  {c.x, y, c.width, 26}, TextStyle::kLead, kCoolWhite);
      DrawButton(canvas, router, {c.x, c.Bottom() - kButtonHeight, 180, kButtonHeight}, "Continue",
                 kPrimary, ButtonKind::kPrimary);
      break;
    default:  // Hold failed
      // DrawStepScreen sends only HoldFailed here besides the three cases above.
      canvas.Text("Install failed - see the log for details.", {c.x, y, c.width, 26},
                  TextStyle::kLead, kCoral);
      canvas.Text(ToUtf8(hf.detail), {c.x, y + 30, c.width, 22}, TextStyle::kBody, kIcy);
      ButtonRow(canvas, router, {c.x, c.Bottom() - kButtonHeight, c.width, 0},
                {{"Retry install", kPrimary, ButtonKind::kPrimary, 0},
                 {"Open log", kOpenLog, ButtonKind::kSecondary, 0}});
      break;
  }
}

// ---- GPU Clean ----

std::string SizeText(std::uint64_t bytes) {
  // Bytes to MiB; 1024 MiB or more is shown in GiB with one decimal: 1,610,612,736 bytes is 1536
  // MB and prints "1.5 GB", and 734,003,200 prints "700 MB".
  const double mb = static_cast<double>(bytes) / (1024.0 * 1024.0);
  return mb >= 1024 ? Printf("%.1f GB", mb / 1024.0) : Printf("%.0f MB", mb);
}

// The flow's text and buttons; shared by the GPU Clean screen and the full tune's card.
void DrawDriverDecision(Canvas& canvas, Rect c, const StepScreenModel& m, InputRouter& router,
                        bool withSkip) {
  const GpuDriverOffer& o = m.offer;
  // A non-empty description is preferred over the message.
  const std::string offerText = ToUtf8(o.description.empty() ? o.message : o.description);
  std::string text;
  // Built at run time because the buttons depend on the flow; ButtonRow takes an initializer_list,
  // so these are drawn by the loop at the end.
  std::vector<ButtonSpec> buttons;
  switch (m.tune.flow) {
    // Idle shows the same lookup text as LookingUp.
    case GpuFlow::Idle:
    case GpuFlow::LookingUp:
      text =
          "Looking up the current driver\n\nReading the display adapter and asking the "
          "vendor for the current package.";
      break;
    case GpuFlow::OfferReady:
      text = offerText +
             "\n\nNVIDIA and AMD packages are downloaded only from the vendor. You will be asked "
             "again before anything is installed.";
      // OfferDownloadable decides between a download button showing the package size and "Check
      // again".
      if (OfferDownloadable(o)) {
        buttons.push_back({std::string(o.vendor == kDriverAmd ? "Download AMD driver"
                                                              : "Download NVIDIA driver") +
                               "  |  " + SizeText(o.sizeBytes),
                           kPrimary, ButtonKind::kPrimary, 0});
      } else {
        buttons.push_back({"Check again", kDriverCheckAgain, ButtonKind::kPrimary, 0});
      }
      break;
    case GpuFlow::Downloading:
      text = offerText + "\n\nDownloading. This does not install the driver yet.";
      break;
    case GpuFlow::Downloaded:
      text = offerText +
             "\n\nInstall the trimmed driver now? The display will flicker, this window may go "
             "blank until the installer finishes, and a restart is required afterward.";
      buttons.push_back({"Install trimmed driver", kPrimary, ButtonKind::kPrimary, 0});
      break;
    case GpuFlow::Installing:
      text =
          "Installing the trimmed driver. The display may flicker, and this window may go "
          "blank until the installer finishes. Leave this step running.";
      break;
    case GpuFlow::Installed:
      text =
          "The trimmed driver is installed. Restart Windows before it is fully in use. GPU "
          "Config can write its settings now.";
      // In the Installed state the Continue button is added only when withSkip is set.
      if (withSkip)
        buttons.push_back({"Continue  -  configure GPU", kPrimary, ButtonKind::kPrimary, 0});
      break;
    case GpuFlow::Failed:
      // The vendor message is appended after the failure line.
      text = "The driver step failed.\n\n" + ToUtf8(o.message);
      buttons.push_back({"Retry", kPrimary, ButtonKind::kPrimary, 0});
      break;
    case GpuFlow::NoPackage:
      text =
          "No vendor package can be installed from here.\n\nNVIDIA: graphics driver only. "
          "Skip the NVIDIA App, telemetry, ShadowPlay, and HD audio.\nAMD: choose Driver Only. "
          "Skip Adrenalin, the overlay, Chill, and the other extras.\nDDU in Safe Mode is "
          "optional if an older package left leftovers.\nAfterburner and RivaTuner are "
          "installed by the GPU step. BIOS Resizable BAR stays manual.";
      // In NoPackage, Continue carries the kSkip id, and the generic skip button below is not
      // added.
      if (withSkip) buttons.push_back({"Continue", kSkip, ButtonKind::kPrimary, 0});
      buttons.push_back({"Check again", kDriverCheckAgain, ButtonKind::kSecondary, 0});
      break;
  }
  // The text gets the height left after the button row and 40 px.
  const float textHeight = c.height - kButtonHeight - 40;
  canvas.Text(text, {c.x, c.y, c.width, textHeight}, TextStyle::kBody, kCoolWhite);
  // The progress bar is shown only in the three busy flow states.
  if (m.tune.flow == GpuFlow::Downloading || m.tune.flow == GpuFlow::LookingUp ||
      m.tune.flow == GpuFlow::Installing) {
    const FeedSnapshot& feed = FeedFor(m, static_cast<int>(StepIndex::GpuClean));
    // Fractions at or below 0.001 are passed as -1, and then no percentage is drawn.
    const double f = feed.fraction > 0.001 ? feed.fraction : -1;
    DrawProgressBar(canvas, {c.x, c.Bottom() - kButtonHeight - 24, c.width, 6}, f, m.seconds);
    if (f >= 0) {
      // The percentage truncates: 0.427 shows 42%.
      canvas.Text(std::to_string(static_cast<int>(f * 100)) + "%",
                  {c.x, c.Bottom() - kButtonHeight - 44, c.width, 18}, TextStyle::kNumbers, kIcy,
                  Align::kTrailing);
    }
  }
  // Added last so the skip button sits rightmost.
  if (withSkip && m.tune.flow != GpuFlow::NoPackage) {
    buttons.push_back({"Skip this step", kSkip, ButtonKind::kSecondary, 0});
  }
  float x = c.x;
  // Lays the buttons out the same way ButtonRow does, left to right with kGap between them.
  for (const ButtonSpec& b : buttons) {
    const float w = ButtonWidth(canvas, b.label);
    DrawButton(canvas, router, {x, c.Bottom() - kButtonHeight, w, kButtonHeight}, b.label, b.id,
               b.kind, b.flags);
    x += w + kGap;
  }
}

// ---- Review ----

void DrawReview(Canvas& canvas, Rect c, const StepScreenModel& m, InputRouter& router) {
  canvas.Text("Before you restart", {c.x, c.y, c.width, 34}, TextStyle::kBanner, kCoolWhite);
  // Text width is capped at 900 px; y moves to the end of each block.
  float y = Paragraph(canvas, {c.x, c.y + 44, std::min(c.width, 900.0f), 0},
                      "Windows cannot change BIOS. Set these, then restart so they and the kernel "
                      "flags take effect.",
                      44, TextStyle::kLead, kIcy);
  // The BIOS list gets a fixed 170 px block.
  y = Paragraph(canvas, {c.x, y, std::min(c.width, 900.0f), 0},
                "Lock the CPU multiplier. Disable Intel Turbo / EIST / Speed Shift, or AMD PBO / "
                "Precision Boost.\nDisable deep C-states. Leave C1 if the machine will not POST "
                "without it.\nEnable XMP (Intel) or DOCP (AMD) at the RAM's rated frequency, and "
                "DRAM voltage if the profile needs it.\nSATA/NVMe in AHCI. Enable Above 4G / "
                "Resizable BAR if you want ReBAR.\nIf anything is unstable: Settings → System "
                "Restore → 'Veltrane pre-tune', or Veltrane.exe --uninstall.",
                170, TextStyle::kBody, kCoolWhite);
  // Without the restart panel, Restart and Close appear under the text, and the screen ends there.
  if (!m.restartPanel) {
    ButtonRow(canvas, router, {c.x, y, c.width, 0},
              {{"Restart computer", kRestart, ButtonKind::kPrimary, 0},
               {"Close", kCloseWindow, ButtonKind::kSecondary, 0}});
    return;
  }
  // The panel takes all input until it closes; Enter never reaches "Restart now".
  router.OpenLayer();
  // The panel starts at y and is at most 720 px wide and 190 px high.
  const Rect panel{c.x, y, std::min(c.width, 720.0f), 190};
  DrawCard(canvas, panel, true);
  const Rect in{panel.x + 20, panel.y + 16, panel.width - 40, panel.height - 32};
  float py = Paragraph(canvas, {in.x, in.y, in.width, 0},
                       "Windows will restart immediately. Set the BIOS items above on the next "
                       "boot if they are not set yet.",
                       40, TextStyle::kBody, kCoolWhite);
  // The warning is drawn in coral in a 22 px block.
  py = Paragraph(canvas, {in.x, py, in.width, 0}, ToUtf8(kRestartUnsavedWarning), 22,
                 TextStyle::kBody, kCoral);
  // A non-empty restartMessage is drawn below the warning.
  if (!m.restartMessage.empty()) {
    canvas.Text(ToUtf8(m.restartMessage), {in.x, py, in.width, 20}, TextStyle::kSmall, kCoral);
  }
  // "Restart now" is a danger button with kControlNeverDefault; "Not yet" is the primary button.
  ButtonRow(canvas, router, {in.x, in.Bottom() - kButtonHeight, in.width, 0},
            {{"Restart now", kRestartNow, ButtonKind::kDanger, kControlNeverDefault},
             {"Not yet", kRestartNotYet, ButtonKind::kPrimary, 0}});
}

// ---- Full tune ----

// Below this the panels' labels would overlap: a smaller Measure card lists output lines.
constexpr float kCardPanelsMinWidth = 360, kCardPanelsMinHeight = 220;

void DrawStepCard(Canvas& canvas, Rect r, const StepScreenModel& m, InputRouter& router, int step) {
  const FeedSnapshot& feed = FeedFor(m, step);
  const StepState s = m.tune.state[static_cast<std::size_t>(step)];
  // A failed step's card is drawn with DrawCard's third argument set to true.
  DrawCard(canvas, r, s == StepState::Failed);
  const Rect in{r.x + 16, r.y + 12, r.width - 32, r.height - 24};
  canvas.Text(ToUtf8(BannerTitle(step)), {in.x, in.y, in.width, 22}, TextStyle::kHeading,
              kCoolWhite);
  // Right-aligned on the title's line; every state other than Waiting reads "running".
  canvas.Text(s == StepState::Waiting ? "waiting" : "running", {in.x, in.y, in.width, 22},
              TextStyle::kLabel, kIcy, Align::kTrailing, Align::kCenter);
  canvas.Text(ToUtf8(feed.detail), {in.x, in.y + 28, in.width, 40}, TextStyle::kSmall, kIcy);
  DrawProgressBar(canvas, {in.x, in.y + 74, in.width, 6}, CardProgress(feed.fraction, feed.rows),
                  m.seconds);
  // The Measure card shows the measurement's panels where they fit, like its own screen.
  const Rect middle{in.x, in.y + 88, in.width, in.height - 88 - 40};
  // Panels need the Measure step, non-null charts and at least 360 by 220 px; anything smaller
  // falls back to output lines.
  if (step == static_cast<int>(StepIndex::Measure) && m.charts != nullptr &&
      middle.width >= kCardPanelsMinWidth && middle.height >= kCardPanelsMinHeight) {
    DrawMeasurePanels(canvas, middle, *m.charts, feed);
  } else {
    // The output-line area ends 34 px above the inner bottom.
    DrawLines(canvas, {in.x, in.y + 88, in.width, in.height - 88 - 34}, feed);
  }
  // The id kCardStopFirst + step tells the router which card's Stop was pressed.
  DrawButton(canvas, router, {in.Right() - 100, in.Bottom() - 30, 100, 30}, "Stop",
             kCardStopFirst + step, ButtonKind::kDanger, kControlNeverDefault);
}

void DrawFullTune(Canvas& canvas, Rect c, const StepScreenModel& m, InputRouter& router) {
  // Kinds of card: a busy step, or one of three decision cards that wait for the user.
  enum Kind { kStep, kPrepareCard, kDriverCard, kAfterburnerCard };
  std::vector<std::pair<Kind, int>> cards;
  // measureIndex is Measure's position among the cards, not its step index, and stays -1 when
  // Measure is not busy.
  int measureIndex = -1;
  for (int i = 0; i < kStepCount; ++i) {
    // Only busy steps get a card, in step order; decision cards follow them.
    if (!IsBusy(m.tune.state[static_cast<std::size_t>(i)])) continue;
    if (i == static_cast<int>(StepIndex::Measure)) measureIndex = static_cast<int>(cards.size());
    cards.push_back({kStep, i});
  }
  const StepState prep = m.tune.At(StepIndex::Prepare);
  // The prepare card remains while the restore point failed or was stopped and
  // m.tune.prepareSettled is false.
  if ((prep == StepState::Failed || prep == StepState::Stopped) && !m.tune.prepareSettled) {
    cards.push_back({kPrepareCard, 0});
  }
  // The driver card appears when the flow waits for the user and GpuClean is not busy.
  if (FlowWaitsForUser(m.tune.flow) && !IsBusy(m.tune.At(StepIndex::GpuClean))) {
    cards.push_back({kDriverCard, 0});
  }
  // The Afterburner card appears once it is offered, until that step becomes busy.
  if (m.tune.afterburnerOffered && !IsBusy(m.tune.At(StepIndex::Afterburner))) {
    cards.push_back({kAfterburnerCard, 0});
  }
  // With no cards, a placeholder line fills the content area.
  if (cards.empty()) {
    canvas.Text("Starting the next step…", c, TextStyle::kLead, kIcy);
    return;
  }
  // LayoutCards receives the card count and Measure's position; the loop reads one rect per card.
  const std::vector<Rect> rects = LayoutCards(c, static_cast<int>(cards.size()), measureIndex);
  for (std::size_t k = 0; k < cards.size(); ++k) {
    const Rect& r = rects[k];
    // The inset is computed for every card; kStep cards apply the same inset inside DrawStepCard.
    const Rect in{r.x + 16, r.y + 12, r.width - 32, r.height - 24};
    switch (cards[k].first) {
      case kStep:
        DrawStepCard(canvas, r, m, router, cards[k].second);
        break;
      case kPrepareCard:
        DrawCard(canvas, r, true);
        canvas.Text("The restore point runs first. Nothing else starts until it finishes.",
                    {in.x, in.y, in.width, 60}, TextStyle::kBody, kCoolWhite);
        ButtonRow(canvas, router, {in.x, in.Bottom() - kButtonHeight, in.width, 0},
                  {{"Retry restore point", kPrepareRetry, ButtonKind::kPrimary, 0},
                   {"Continue anyway", kPrepareContinue, ButtonKind::kSecondary, 0}});
        break;
      case kDriverCard:
        DrawCard(canvas, r);
        canvas.Text("GPU CLEAN", {in.x, in.y, in.width, 22}, TextStyle::kHeading, kCoolWhite);
        DrawDriverDecision(canvas, {in.x, in.y + 28, in.width, in.height - 28}, m, router, true);
        break;
      case kAfterburnerCard:
        DrawCard(canvas, r);
        canvas.Text("AFTERBURNER", {in.x, in.y, in.width, 22}, TextStyle::kHeading, kCoolWhite);
        Paragraph(canvas, {in.x, in.y + 28, in.width, 0},
                  "Afterburner downloads, scans the GPU, applies the curve, and saves it for the "
                  "next startup. This takes about 30 minutes.",
                  80);
        ButtonRow(canvas, router, {in.x, in.Bottom() - kButtonHeight, in.width, 0},
                  {{"Start Afterburner", kAfterburnerStart, ButtonKind::kPrimary, 0},
                   {"Not now", kAfterburnerDecline, ButtonKind::kSecondary, 0}});
        break;
    }
  }
}

}  // namespace

// Maps numeric Stage values, in fixed ranges, to step indices 0 to 8 and returns -1 otherwise, so
// it depends on the Stage enumerators' order: value 10 gives step 2, and value 16 alone gives step
// 4.
int StepOfStage(Stage stage) {
  const auto s = static_cast<int>(stage);
  if (s >= 1 && s <= 4) return 0;
  if (s >= 5 && s <= 8) return 1;
  if (s >= 9 && s <= 11) return 2;
  if (s >= 12 && s <= 15) return 3;
  if (s == 16) return 4;
  if (s >= 17 && s <= 20) return 5;
  if (s >= 21 && s <= 24) return 6;
  if (s >= 25 && s <= 28) return 7;
  if (s >= 29 && s <= 32) return 8;
  return -1;
}

PageHeading PageHeadingOf(Stage stage) {
  const int step = StepOfStage(stage);
  // Stages that belong to a step reuse that step's name and subtitle.
  if (step >= 0) return {kStepNames[static_cast<std::size_t>(step)], Subtitle(step)};
  switch (stage) {
    case Stage::Review:
      return {"Review", "BIOS, then restart"};
    case Stage::Health:
      return {"Health", "live settings"};
    case Stage::Home:
      return {"Home", "functions and live tweaks"};
    case Stage::FullTune:
      return {"Full tune", "selected steps, together"};
    // Welcome, and any other stage not handled above.
    default:
      return {"Welcome", "Thank you for using Veltrane"};
  }
}

void DrawStepScreen(Canvas& canvas, Rect content, const StepScreenModel& m, InputRouter& router) {
  // step is used only by the failure branch and the default branch.
  const int step = StepOfStage(m.stage);
  switch (m.stage) {
    case Stage::Welcome:
      return DrawWelcome(canvas, content, m, router);
    case Stage::Review:
      return DrawReview(canvas, content, m, router);
    case Stage::Home:
      return;  // the window draws Home with what it keeps of the machine
    case Stage::FullTune:
      return DrawFullTune(canvas, content, m, router);
    case Stage::GpuClean:
      // GPU Clean is drawn in an area of at most 900 by 420 px, with withSkip set.
      return DrawDriverDecision(
          canvas,
          {content.x, content.y, std::min(content.width, 900.0f), std::min(content.height, 420.0f)},
          m, router, true);
    case Stage::MeasureRunning:
      return DrawMeasureRunning(canvas, content, m, router);
    case Stage::MeasureFailed:
    case Stage::MeasureStopped:
      return DrawMeasureFailed(canvas, content, m, router);
    case Stage::MeasureDone:
    case Stage::HoldRunning:
    case Stage::HoldDone:
    case Stage::HoldFailed:
      return DrawResult(canvas, content, m, router);
    case Stage::PrepareConfirm:
    case Stage::CpuConfirm:
    case Stage::GpuConfirm:
    case Stage::AfterburnerConfirm:
    case Stage::MemoryConfirm:
    case Stage::StorageConfirm:
      return DrawConfirm(canvas, content, m, router);
    case Stage::PrepareFailed:
    case Stage::CpuFailed:
    case Stage::GpuFailed:
    case Stage::AfterburnerFailed:
    case Stage::MemoryFailed:
    case Stage::StorageFailed:
      // step comes from StepOfStage(m.stage) and must index m.tune.state.
      return DrawFailure(canvas, content, m, router, step);
    // Remaining stages that map to a step draw the progress screen; stages with step -1 draw
    // nothing.
    default:
      if (step >= 0) return DrawTweakProgress(canvas, content, m, router, step);
      return;
  }
}

}  // namespace gui::screens
