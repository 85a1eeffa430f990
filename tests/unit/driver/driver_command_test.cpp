// --apply-driver and --plan driver: the offer in the console; without a package to offer
// nothing is downloaded and the command has nothing to do; a package is installed only
// after a yes and only when it checks.
#include "app/driver_command.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "driver_fixture.h"
#include "nvidia_answers.h"

namespace {

class DriverCommandTest : public DriverTest {};

TEST_F(DriverCommandTest, IntelGraphicsAloneHaveNothingToInstall) {
  SeedAdapter(0, L"Intel(R) UHD Graphics 770", L"Intel Corporation", L"pci\\ven_8086&dev_4680");
  Options options;
  options.assumeYes = true;
  EXPECT_EQ(RunDriverCommand(options), 2);
  const auto said = [this](const wchar_t* line) {
    return std::find(feed_.lines.begin(), feed_.lines.end(), line) != feed_.lines.end();
  };
  EXPECT_TRUE(said(L"Intel graphics stay on the current driver."));
  EXPECT_TRUE(said(L"No driver package to install."));
  EXPECT_TRUE(machine_.network.log().empty());

  const StepPlan plan = PlanDriver();
  ASSERT_EQ(plan.rows.size(), 1u);
  EXPECT_EQ(plan.rows[0].setting, L"display driver");
  EXPECT_EQ(plan.rows[0].target, L"Intel graphics stay on the current driver.");
  EXPECT_EQ(plan.rows[0].status, PlanStatus::kNotSupported);
}

TEST_F(DriverCommandTest, TheOfferIsDownloadedAndInstalledAfterAYesAndOnlyWhenItChecks) {
  constexpr std::uint64_t kSize = (32ull << 20) + 1;  // the smallest installer accepted
  machine_.registry.Seed(
      {platform::Hive::kLocalMachine, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion",
       L"CurrentBuildNumber"},
      std::wstring(L"22631"));
  SeedGeForce(0);
  tools_.InstallSevenZip();
  tools_.RegisterNvidiaSetup();
  tools_.RegisterPnputil();
  const platform::sim_archive::Entries files = {{L"setup.exe", "MZ setup"},
                                                {L"Display.Driver\\nv.inf", "x"}};
  machine_.network.Serve(std::wstring(kLookupPrefix) + kFullQuery,
                         platform::SimHttpResponse::Ok(kAnswer));
  struct Case {
    const char* name;
    bool yes;
    bool installer;  // the bytes begin as a program does
    int code;
    std::size_t downloads;  // GET requests of the package so far
    std::size_t setups;     // runs of NVIDIA's setup so far
  };
  const Case kCases[] = {
      {"declined at the question", false, true, 4, 0, 0},
      {"a download that is no installer", true, false, 1, 1, 0},
      {"the checked package", true, true, 0, 2, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    machine_.console.ClearOutput();
    machine_.console.SetAllStreams(Kind::kConsole);
    const std::string package = platform::sim_archive::Pack(files, c.installer, kSize);
    platform::SimHttpResponse served = platform::SimHttpResponse::Ok(package);
    served.content_length = kSize;
    served.piece_size = 1 << 20;
    machine_.network.Serve(kPackageUrl, served);
    machine_.signature.Sign(package, L"NVIDIA Corporation", L"NVIDIA Corporation");
    Options options;
    options.assumeYes = c.yes;
    EXPECT_EQ(RunDriverCommand(options), c.code) << support::ToUtf8(Err());
    EXPECT_NE(Out().find(L"Offered: GeForce Game Ready Driver 566.36 (32 MB)"), std::wstring::npos)
        << support::ToUtf8(Out());
    std::size_t gets = 0;
    for (const auto& request : machine_.network.log()) {
      gets += request.method == L"GET" && request.url == kPackageUrl ? 1 : 0;
    }
    EXPECT_EQ(gets, c.downloads);
    EXPECT_EQ(tools_.calls[L"setup"].size(), c.setups);
  }
  EXPECT_NE(Out().find(L"Driver installed. Restart the PC"), std::wstring::npos);
}

}  // namespace
