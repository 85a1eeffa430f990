// GPU Clean's driver flow: what a failed phase keeps for Retry, that an installer is never
// cut off, and that the tool on Home shows the flow where it stands.
#include "gui/driver_flow.h"

#include <gtest/gtest.h>

#include <mutex>

#include "gui/screens/home_screen.h"
#include "gui/screens/step_screens.h"
#include "scheduler_fakes.h"

namespace gui {
namespace {

using namespace testing_fakes;

constexpr wchar_t kPackage[] = L"C:\\ProgramData\\Veltrane\\drivers\\driver.exe";
constexpr int kGpuClean = static_cast<int>(StepIndex::GpuClean);

GpuDriverOffer Found() {
  GpuDriverOffer offer;
  offer.found = offer.spaceOk = true;
  offer.vendor = kDriverNvidia;
  offer.downloadUrl = L"https://vendor.example/driver.exe";
  return offer;
}

bool Started() { return true; }

// A failed install keeps the package, so Retry installs it again; a failed download keeps
// no path, so nothing half-written is ever installed.
TEST(GuiDriverFlow, WhatAFailedPhaseKeeps) {
  DriverFlow flow;
  ASSERT_TRUE(flow.Enter(DriverFlow::Phase::Lookup, Started));
  const GpuDriverOffer found = Found();
  ASSERT_TRUE(flow.End(GpuFlow::LookingUp, GpuFlow::OfferReady, &found));
  ASSERT_TRUE(flow.Enter(DriverFlow::Phase::Download, Started));
  GpuDriverOffer fetched = Found();
  fetched.localPath = kPackage;
  ASSERT_TRUE(flow.End(GpuFlow::Downloading, GpuFlow::Downloaded, &fetched));
  ASSERT_TRUE(flow.Enter(DriverFlow::Phase::Install, Started));

  struct Step {
    const char* name;
    GpuFlow from;
    bool install;
    const wchar_t* localPath;
    bool installAgain, downloadAgain;
  };
  const Step kSteps[] = {
      {"the install fails", GpuFlow::Installing, true, kPackage, true, true},
      {"a new download then fails", GpuFlow::Downloading, false, L"", false, true},
  };
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.name);
    if (step.from == GpuFlow::Downloading) {
      ASSERT_TRUE(flow.Enter(DriverFlow::Phase::Download, Started));
    }
    ASSERT_TRUE(flow.Fail(step.from, step.install, L"reason"));
    EXPECT_EQ(flow.State(), GpuFlow::Failed);
    EXPECT_EQ(flow.Offer().localPath, step.localPath);
    EXPECT_EQ(flow.Offer().message, L"reason");
    EXPECT_EQ(flow.CanEnter(DriverFlow::Phase::Install), step.installAgain);
    EXPECT_EQ(flow.CanEnter(DriverFlow::Phase::Download), step.downloadAgain);
  }
}

// A scheduler whose driver phases count their calls and wait at a gate when told to.
struct DriverSteps {
  DriverSteps() {
    f.host.driverLookup = [this](Feed&, const std::atomic<bool>*) {
      ++lookups;
      return Found();
    };
    f.host.driverDownload = [this](Feed&, GpuDriverOffer& offer, const std::atomic<bool>*) {
      ++downloads;
      offer.localPath = downloadResult == 0 ? kPackage : L"C:\\ProgramData\\x.partial";
      return gateDownload ? download.Pass(downloadResult) : downloadResult.load();
    };
    f.host.driverInstall = [this](Feed&, GpuDriverOffer& offer) {
      {
        std::lock_guard lock(mu);
        installed.push_back(offer.localPath);
      }
      const int result = installResults.empty() ? 0 : installResults.front();
      if (!installResults.empty()) installResults.erase(installResults.begin());
      return gateInstall ? install.Pass(result) : result;
    };
  }
  ~DriverSteps() {
    download.Open();
    install.Open();
    f.PollUntil(s, [&] { return !IsBusy(s.State(kGpuClean)); });
  }
  bool Settled(GpuFlow flow) { return s.Flow().State() == flow && !IsBusy(s.State(kGpuClean)); }
  // Moves the flow to `target` through the phases before it, as the user would.
  void Reach(GpuFlow target) {
    ASSERT_TRUE(s.BeginGpuLookup());
    f.PollUntil(s, [&] { return Settled(GpuFlow::OfferReady); });
    if (target == GpuFlow::OfferReady) return;
    ASSERT_TRUE(s.BeginGpuDownload());
    if (target == GpuFlow::Downloading) return f.PollUntil(s, [&] { return download.Entered(); });
    f.PollUntil(s, [&] { return Settled(GpuFlow::Downloaded) || Settled(GpuFlow::Failed); });
    if (s.Flow().State() == target) return;
    ASSERT_TRUE(s.BeginGpuInstall());
    if (target == GpuFlow::Installing) return f.PollUntil(s, [&] { return install.Entered(); });
    f.PollUntil(s, [&] { return Settled(target); });
  }
  std::vector<std::wstring> Installed() {
    std::lock_guard lock(mu);
    return installed;
  }

  Fixture f;
  Scheduler s{f.host, f.clock, f.sink};
  Gate download, install;
  bool gateDownload = false, gateInstall = false;
  std::atomic<int> lookups{0}, downloads{0}, downloadResult{0};
  std::vector<int> installResults;  // one per install, 0 once they run out
  std::mutex mu;
  std::vector<std::wstring> installed;
};

TEST(GuiDriverFlow, SkipIsRefusedWhileTheDriverInstalls) {
  DriverSteps d;
  d.gateInstall = true;
  d.s.Startup();
  d.Reach(GpuFlow::Installing);
  EXPECT_FALSE(d.s.SkipGpuClean());
  EXPECT_EQ(d.s.Flow().State(), GpuFlow::Installing);
  d.install.Open();
  d.f.PollUntil(d.s, [&] { return d.Settled(GpuFlow::Installed); });
  EXPECT_EQ(d.s.State(kGpuClean), StepState::Finished);
}

TEST(GuiDriverFlow, RetryInstallsTheKeptPackageAndDownloadsAgainAfterAFailedDownload) {
  struct Case {
    const char* name;
    int downloadResult;
    std::vector<int> installResults;
    int downloadsAfterRetry;
    std::vector<std::wstring> installed;
  };
  const Case kCases[] = {
      {"failed install", 0, {1}, 1, {kPackage, kPackage}},
      {"failed download", 1, {}, 2, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    DriverSteps d;
    d.downloadResult = c.downloadResult;
    d.installResults = c.installResults;
    d.s.Startup();
    d.Reach(GpuFlow::Failed);
    EXPECT_EQ(d.s.Flow().Offer().localPath, c.downloadResult == 0 ? kPackage : L"");
    ASSERT_TRUE(d.s.RetryGpuClean());
    d.f.PollUntil(d.s, [&] { return !IsBusy(d.s.State(kGpuClean)); });
    EXPECT_EQ(d.downloads.load(), c.downloadsAfterRetry);
    EXPECT_EQ(d.Installed(), c.installed);
    EXPECT_EQ(d.lookups.load(), 1);
  }
}

// Home's GPU driver tool opens GPU Clean where the flow stands; only a flow that never
// began looks the driver up.
TEST(GuiDriverFlow, HomeToolShowsTheFlowWhereItStands) {
  int row = -1;
  for (int i = 0; i < screens::kHomeToolCount; ++i) {
    if (screens::kHomeTools[i].tool == screens::HomeTool::kGpuDriver) row = i;
  }
  ASSERT_GE(row, 0);
  struct Case {
    const char* name;
    GpuFlow reached;
  };
  const Case kCases[] = {
      {"never begun", GpuFlow::Idle},        {"offer ready", GpuFlow::OfferReady},
      {"downloading", GpuFlow::Downloading}, {"downloaded", GpuFlow::Downloaded},
      {"installing", GpuFlow::Installing},   {"install failed", GpuFlow::Failed},
      {"installed", GpuFlow::Installed},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    DriverSteps d;
    d.gateDownload = c.reached == GpuFlow::Downloading;
    d.gateInstall = c.reached == GpuFlow::Installing;
    if (c.reached == GpuFlow::Failed) d.installResults = {1};
    d.s.Startup();
    if (c.reached != GpuFlow::Idle) d.Reach(c.reached);
    screens::StepScreenModel model;
    model.stage = Stage::Home;
    model.tune = d.s.View();
    (void)screens::ActOnHomeTool(row, model, d.s);
    EXPECT_EQ(d.s.CurrentStage(), Stage::GpuClean);
    if (c.reached == GpuFlow::Idle) {
      d.f.PollUntil(d.s, [&] { return d.Settled(GpuFlow::OfferReady); });
    } else {
      EXPECT_EQ(d.s.Flow().State(), c.reached);
    }
    EXPECT_EQ(d.lookups.load(), 1);
  }
}

}  // namespace
}  // namespace gui
