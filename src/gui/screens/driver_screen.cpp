#include "gui/screens/driver_screen.h"

#include <string>
#include <vector>

#include "driver/driver_feed.h"
#include "gui/driver_flow.h"
#include "gui/screens/step_screen_parts.h"
#include "support/utf.h"

namespace gui::screens {

using namespace gui::palette;
using support::ToUtf8;

namespace {

std::string SizeText(std::uint64_t bytes) {
  const double mb = static_cast<double>(bytes) / (1024.0 * 1024.0);
  return mb >= 1024 ? Printf("%.1f GB", mb / 1024.0) : Printf("%.0f MB", mb);
}

}  // namespace

void DrawDriverDecision(Canvas& canvas, Rect c, const StepScreenModel& m, InputRouter& router,
                        bool withSkip) {
  const GpuDriverOffer& o = m.offer;
  const std::string offerText = ToUtf8(o.description.empty() ? o.message : o.description);
  std::string text;
  std::vector<ButtonSpec> buttons;
  switch (m.tune.flow) {
    case GpuFlow::Idle:
    case GpuFlow::LookingUp: {
      text = "Looking up the current driver\n\n";
      const FeedSnapshot& feed = FeedFor(m, static_cast<int>(StepIndex::GpuClean));
      if (m.tune.flow == GpuFlow::LookingUp && feed.itemTitle == kAdapterListTitle) {
        text += ToUtf8(kAdapterListTitle) + "\n" + ToUtf8(feed.itemText) + "\n\n";
      }
      text += "Reading the display adapter and asking the vendor for the current package.";
      break;
    }
    case GpuFlow::OfferReady:
      text = offerText +
             "\n\nNVIDIA and AMD packages are downloaded only from the vendor. You will be asked "
             "again before anything is installed.";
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
      if (withSkip)
        buttons.push_back({"Continue  -  configure GPU", kPrimary, ButtonKind::kPrimary, 0});
      break;
    case GpuFlow::Failed:
      text = "The driver step failed.\n\n" + ToUtf8(o.message);
      buttons.push_back({"Retry", kPrimary, ButtonKind::kPrimary, 0});
      break;
    case GpuFlow::NoPackage:
      text =
          "No vendor package can be installed from here.\n\nNVIDIA: graphics driver only. "
          "Skip the NVIDIA App, telemetry, ShadowPlay, and HD audio.\nAMD: choose Driver Only. "
          "Skip Adrenalin, the overlay, Chill, and the other extras.\nDDU in Safe Mode is "
          "optional if an older package left leftovers.\nAfterburner and RivaTuner are "
          "installed by the Afterburner step. BIOS Resizable BAR stays manual.";
      if (withSkip) buttons.push_back({"Continue", kSkip, ButtonKind::kPrimary, 0});
      buttons.push_back({"Check again", kDriverCheckAgain, ButtonKind::kSecondary, 0});
      break;
  }
  const float textHeight = c.height - kButtonHeight - 40;
  canvas.Text(text, {c.x, c.y, c.width, textHeight}, TextStyle::kBody, kCoolWhite);
  if (m.tune.flow == GpuFlow::Downloading || m.tune.flow == GpuFlow::LookingUp ||
      m.tune.flow == GpuFlow::Installing) {
    const FeedSnapshot& feed = FeedFor(m, static_cast<int>(StepIndex::GpuClean));
    const double f = feed.fraction > 0.001 ? feed.fraction : -1;
    DrawProgressBar(canvas, {c.x, c.Bottom() - kButtonHeight - 24, c.width, 6}, f, m.seconds);
    if (f >= 0) {
      // While downloading: how much of the package has arrived.
      std::string amount = std::to_string(static_cast<int>(f * 100)) + "%";
      if (m.tune.flow == GpuFlow::Downloading && o.sizeBytes > 0) {
        amount = SizeText(static_cast<std::uint64_t>(f * static_cast<double>(o.sizeBytes))) +
                 "  of  " + SizeText(o.sizeBytes) + "   " + amount;
      }
      canvas.Text(amount, {c.x, c.Bottom() - kButtonHeight - 44, c.width, 18}, TextStyle::kNumbers,
                  kIcy, Align::kTrailing);
    }
  }
  if (withSkip && m.tune.flow != GpuFlow::NoPackage) {
    buttons.push_back({"Skip this step", kSkip, ButtonKind::kSecondary, 0});
  }
  float x = c.x;
  for (const ButtonSpec& b : buttons) {
    const float w = ButtonWidth(canvas, b.label);
    DrawButton(canvas, router, {x, c.Bottom() - kButtonHeight, w, kButtonHeight}, b.label, b.id,
               b.kind, b.flags);
    x += w + kGap;
  }
}

}  // namespace gui::screens
