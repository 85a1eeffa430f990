// Shell: an elevated copy that is waited for ends before the call returns, and its exit
// code comes back (Wine runs every "runas" request as it is, with no prompt).
#include <gtest/gtest.h>

#include <string>

#include "contract/contract_system.h"
#include "platform/files.h"
#include "platform/shell.h"

namespace {

TEST(ShellContract, ElevatedCopyIsWaitedForWithItsExitCode) {
  auto& sys = contract::ContractSystem();
  const std::wstring marker = contract::NewScratchFolder() + L"\\elevated.done";
  const std::wstring line = contract::HelperCommandLine(7, 300, marker);
  const std::size_t close = line.find(L'"', 1);
  const auto code = sys.shell.RunElevatedAndWait(line.substr(1, close - 1), line.substr(close + 2));
  ASSERT_TRUE(code.ok()) << code.error().win32_error;
  EXPECT_EQ(*code, 7u);
  // The helper creates its marker just before it ends.
  EXPECT_TRUE(sys.files.Exists(marker));
}

}  // namespace
