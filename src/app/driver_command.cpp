#include "app/driver_command.h"

#include "app/exit_codes.h"
#include "app/output.h"
#include "driver/driver_download.h"
#include "driver/driver_install.h"
#include "driver/driver_lookup.h"

namespace {

void PrintOffer(const gui::GpuDriverOffer& offer) {
  if (!offer.adapterName.empty()) {
    PrintInfo(Format(L"Display adapter: %ls", offer.adapterName.c_str()));
  }
  if (!offer.currentDriver.empty()) {
    PrintInfo(Format(L"Installed: %ls", offer.currentDriver.c_str()));
  }
  if (offer.found) {
    PrintInfo(Format(L"Offered: %ls %ls (%ls)", offer.packageName.c_str(), offer.version.c_str(),
                     SizeText(offer.sizeBytes).c_str()));
  }
  for (const std::wstring* text : {&offer.description, &offer.detail, &offer.message}) {
    if (!text->empty()) PrintInfo(Format(L"%ls", text->c_str()));
  }
}

}  // namespace

StepPlan PlanDriver() {
  gui::GpuDriverOffer offer;
  RunAgainstView([&offer] { offer = LookupGpuDriver(nullptr, nullptr); });
  StepPlan plan{L"driver", L"GPU driver", {}, L""};
  PlanRow row{L"DRIVER",
              L"Display driver",
              offer.adapterName.empty() ? L"display driver" : offer.adapterName,
              offer.currentDriver.empty() ? L"(unread)" : offer.currentDriver,
              offer.found ? offer.packageName + L" " + offer.version : offer.message,
              PlanStatus::kChange};
  if (!gui::OfferDownloadable(offer)) row.status = PlanStatus::kNotSupported;
  // The installer wants the machine restarted before the new driver is the one in use.
  else
    row.status = PlanStatus::kNeedsRestart;
  plan.rows.push_back(row);
  return plan;
}

int RunDriverCommand(const Options& options) {
  PrintInfo(Format(L"Looking up the current driver package for this PC's graphics card..."));
  gui::GpuDriverOffer offer = LookupGpuDriver(nullptr, nullptr);
  PrintOffer(offer);
  if (!gui::OfferDownloadable(offer)) {
    PrintInfo(Format(L"No driver package to install."));
    return kExitNothingToDo;
  }
  if (!Confirm(options,
               Format(L"Download %ls %ls (%ls), verify it and install only the display "
                      L"driver?",
                      offer.packageName.c_str(), offer.version.c_str(),
                      SizeText(offer.sizeBytes).c_str()),
               false)) {
    PrintInfo(Format(L"The driver was not installed. Re-run with --yes to install it."));
    return kExitCancelled;
  }
  const int downloaded = gui::DownloadGpuDriver(nullptr, offer, nullptr);
  if (downloaded != 0) {
    if (!offer.message.empty()) PrintError(Format(L"%ls", offer.message.c_str()));
    return downloaded == 2 ? kExitCancelled : kExitFailed;
  }
  if (InstallGpuDriver(nullptr, offer) != 0) {
    PrintError(Format(L"%ls", offer.message.c_str()));
    return kExitFailed;
  }
  PrintInfo(Format(L"Driver installed. Restart the PC so the new driver is the one in use."));
  return kExitSuccess;
}
