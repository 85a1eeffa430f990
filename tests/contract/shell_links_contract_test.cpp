// Shell: the Startup folders and their shortcuts, the same assertions against the sim and
// the Win32 adapter.
#include <gtest/gtest.h>

#include <string>

#include "contract/contract_system.h"
#include "platform/files.h"
#include "platform/shell.h"
#include "support/utf.h"

namespace {

class ShellLinksContract : public ::testing::Test {
 protected:
  platform::Shell& shell_ = contract::ContractSystem().shell;
  platform::Files& files_ = contract::ContractSystem().files;
  const std::wstring dir_ = contract::NewScratchFolder();
};

TEST_F(ShellLinksContract, BothStartupFoldersAreNamed) {
  const auto folders = shell_.StartupFolders();
  ASSERT_EQ(folders.size(), 2u);
  EXPECT_NE(folders[0], folders[1]);
  for (const auto& folder : folders)
    EXPECT_TRUE(folder.ends_with(L"Startup") || folder.ends_with(L"StartUp"));
}

// A shortcut reads back its target, and a retargeted one reads back the new one.
TEST_F(ShellLinksContract, AShortcutIsReadAndRetargeted) {
  const std::wstring link = dir_ + L"\\Program.lnk";
  const std::wstring first = dir_ + L"\\Old\\Veltrane.exe";
  const std::wstring second = dir_ + L"\\New\\Veltrane.exe";
  ASSERT_TRUE(contract::MakeShortcut(link, first));
  const auto target = shell_.LinkTarget(link);
  ASSERT_TRUE(target.ok()) << target.error().win32_error;
  EXPECT_EQ(*target, first);
  ASSERT_TRUE(shell_.RetargetLink(link, second).ok());
  EXPECT_EQ(shell_.LinkTarget(link).value_or(L"<none>"), second);
}

// A file that is no shortcut is refused, and stays as it was.
TEST_F(ShellLinksContract, AFileThatIsNoShortcutIsRefused) {
  const std::wstring fake = dir_ + L"\\Fake.lnk";
  ASSERT_TRUE(files_.WriteNew(fake, "plain text").ok());
  EXPECT_FALSE(shell_.LinkTarget(fake).ok());
  EXPECT_FALSE(shell_.RetargetLink(fake, dir_ + L"\\x.exe").ok());
  EXPECT_EQ(files_.ReadAll(fake).value_or(""), "plain text");
}

}  // namespace
