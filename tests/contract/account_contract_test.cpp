// Account: the user the program runs as, written the way Task Scheduler takes it.
#include <gtest/gtest.h>

#include <cwctype>

#include "contract/contract_system.h"
#include "platform/account.h"

namespace {

TEST(AccountContract, CurrentUserIsDomainBackslashName) {
  const auto user = contract::ContractSystem().account.CurrentUser();
  ASSERT_TRUE(user.ok()) << user.error().win32_error;
  const std::size_t slash = user->find(L'\\');
  ASSERT_NE(slash, std::wstring::npos);
  EXPECT_GT(slash, 0u);
  EXPECT_LT(slash + 1, user->size());
  EXPECT_EQ(user->find(L'\\', slash + 1), std::wstring::npos);
}

std::wstring Folded(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
  return text;
}

// Nobody elevated here with someone else's credentials, so the session's user is the
// token's own, spelled the same way.
TEST(AccountContract, SessionUserIsTheTokenUserHere) {
  auto& account = contract::ContractSystem().account;
  const auto session = account.SessionUser();
  ASSERT_TRUE(session.ok()) << session.error().win32_error;
  const auto token = account.CurrentUser();
  ASSERT_TRUE(token.ok());
  EXPECT_EQ(Folded(*session), Folded(*token));
}

// The program runs elevated, and an administrator's token holds the shutdown privilege:
// enabling it succeeds, and again once it is on. The restart itself has no contract test:
// on Windows it would restart the machine running the suite.
TEST(AccountContract, AnAdministratorEnablesTheShutdownPrivilege) {
  auto& account = contract::ContractSystem().account;
  for (int time = 0; time < 2; ++time) {
    const support::Status enabled = account.EnableShutdownPrivilege();
    EXPECT_TRUE(enabled.ok()) << enabled.error().win32_error;
  }
}

}  // namespace
