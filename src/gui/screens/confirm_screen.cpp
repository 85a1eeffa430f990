#include "gui/screens/confirm_screen.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "gui/screens/step_screen_parts.h"
#include "support/utf.h"
#include "tweaks/cpu_probe.h"

namespace gui::screens {

using namespace gui::palette;
using support::ToUtf8;

namespace {

struct ConfirmText {
  Stage stage;
  const char *title, *explanation, *primary;
};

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

}  // namespace

void DrawConfirm(Canvas& canvas, Rect c, const StepScreenModel& m, InputRouter& router) {
  const Rect card{c.x, c.y, std::min(c.width, 980.0f), c.height};
  DrawCard(canvas, card);
  const Rect in{card.x + 24, card.y + 20, card.width - 48, card.height - 40};
  float y = in.y;
  std::string title, explanation, primary;
  Color explanationColor = kIcy;
  if (m.stage == Stage::CpuConfirm) {
    title = "CPU Tune";
    const bool locked = m.cpu.cpuClass == kCpuLocked;
    const char* banner = locked                          ? "LOCKED / STATIC FREQUENCY"
                         : m.cpu.cpuClass == kCpuDynamic ? "DYNAMIC BOOST (TURBO / PBO)"
                                                         : "MULTIPLIER UNCLEAR";
    canvas.Text(title, {in.x, y, in.width, 30}, TextStyle::kSectionTitle, kCoolWhite);
    y += 34;
    canvas.Text(banner, {in.x, y, in.width, 26}, TextStyle::kHeading,
                locked ? kIcy : (m.cpu.cpuClass == kCpuDynamic ? kCoral : kCoolWhite));
    y += 28;
    char line[256];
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
    for (const ConfirmText& t : kConfirms) {
      if (t.stage != m.stage) continue;
      title = t.title;
      explanation = t.explanation;
      primary = t.primary;
    }
    canvas.Text(title, {in.x, y, in.width, 30}, TextStyle::kSectionTitle, kCoolWhite);
    y += 36;
    if (m.stage == Stage::GpuConfirm && !m.gpuSummary.empty()) {
      canvas.Text(ToUtf8(m.gpuSummary), {in.x, y, in.width, 20}, TextStyle::kSmall, kIcy);
      y += 28;
    }
  }
  y = Paragraph(canvas, {in.x, y, in.width, 0}, explanation, 110, TextStyle::kBody,
                explanationColor);
  const ChangesView& changes = m.changes;
  const float buttons = in.Bottom() - kButtonHeight;
  const float below = changes.restoreRefused.empty() ? 0.0f : 26.0f;
  DrawChanges(canvas, {in.x, y + 8, in.width, buttons - below - kGap - y - 8}, changes);
  if (!changes.restoreRefused.empty()) {
    canvas.Text(ToUtf8(changes.restoreRefused), {in.x, buttons - below, in.width, 20},
                TextStyle::kSmall, kCoral);
  }
  const Rect row{in.x, buttons, in.width, 0};
  if (changes.restorable && changes.restore != RestorePhase::kRunning) {
    ButtonRow(canvas, router, row,
              {{primary, kPrimary, ButtonKind::kPrimary, 0},
               {"Skip this step", kSkip, ButtonKind::kSecondary, 0},
               {"Restore previous values", kRestorePrevious, ButtonKind::kSecondary,
                kControlNeverDefault}});
  } else {
    ButtonRow(canvas, router, row,
              {{primary, kPrimary, ButtonKind::kPrimary, 0},
               {"Skip this step", kSkip, ButtonKind::kSecondary, 0}});
  }
}

}  // namespace gui::screens
