// --apply-driver and --plan driver: the offer in the console; without a package to offer
// nothing is downloaded and the command has nothing to do.
#include "app/driver_command.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "driver_fixture.h"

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

}  // namespace
