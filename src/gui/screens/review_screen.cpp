#include "gui/screens/review_screen.h"

#include <algorithm>

#include "gui/screens/step_screen_parts.h"
#include "gui/step_policy.h"
#include "support/utf.h"

namespace gui::screens {

using namespace gui::palette;
using support::ToUtf8;

void DrawReview(Canvas& canvas, Rect c, const StepScreenModel& m, InputRouter& router) {
  canvas.Text("Before you restart", {c.x, c.y, c.width, 34}, TextStyle::kBanner, kCoolWhite);
  float y = Paragraph(canvas, {c.x, c.y + 44, std::min(c.width, 900.0f), 0},
                      "Windows cannot change BIOS. Set these, then restart so they and the kernel "
                      "flags take effect.",
                      44, TextStyle::kLead, kIcy);
  y = Paragraph(canvas, {c.x, y, std::min(c.width, 900.0f), 0},
                "Lock the CPU multiplier. Disable Intel Turbo / EIST / Speed Shift, or AMD PBO / "
                "Precision Boost.\nDisable deep C-states. Leave C1 if the machine will not POST "
                "without it.\nEnable XMP (Intel) or DOCP (AMD) at the RAM's rated frequency, and "
                "DRAM voltage if the profile needs it.\nSATA/NVMe in AHCI. Enable Above 4G / "
                "Resizable BAR if you want ReBAR.\nIf anything is unstable: Settings → System "
                "Restore → 'Veltrane pre-tune', or Veltrane.exe --uninstall.",
                170, TextStyle::kBody, kCoolWhite);
  if (!m.restartPanel) {
    ButtonRow(canvas, router, {c.x, y, c.width, 0},
              {{"Restart computer", kRestart, ButtonKind::kPrimary, 0},
               {"Close", kCloseWindow, ButtonKind::kSecondary, 0}});
    return;
  }
  // The panel takes all input until it closes; Enter never reaches "Restart now".
  router.OpenLayer();
  const Rect panel{c.x, y, std::min(c.width, 720.0f), 190};
  DrawCard(canvas, panel, true);
  const Rect in{panel.x + 20, panel.y + 16, panel.width - 40, panel.height - 32};
  float py = Paragraph(canvas, {in.x, in.y, in.width, 0},
                       "Windows will restart immediately. Set the BIOS items above on the next "
                       "boot if they are not set yet.",
                       40, TextStyle::kBody, kCoolWhite);
  py = Paragraph(canvas, {in.x, py, in.width, 0}, ToUtf8(kRestartUnsavedWarning), 22,
                 TextStyle::kBody, kCoral);
  if (!m.restartMessage.empty()) {
    canvas.Text(ToUtf8(m.restartMessage), {in.x, py, in.width, 20}, TextStyle::kSmall, kCoral);
  }
  ButtonRow(canvas, router, {in.x, in.Bottom() - kButtonHeight, in.width, 0},
            {{"Restart now", kRestartNow, ButtonKind::kDanger, kControlNeverDefault},
             {"Not yet", kRestartNotYet, ButtonKind::kPrimary, 0}});
}

}  // namespace gui::screens
