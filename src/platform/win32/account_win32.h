// Win32Account: the process token's user through LookupAccountSidW, and the session's
// signed-in user through the terminal services API; the token's shutdown privilege and the
// restart (advapi32).
#pragma once

#include "platform/account.h"

namespace platform {

class Win32Account final : public Account {
 public:
  support::Result<std::wstring> CurrentUser() override;
  support::Result<std::wstring> SessionUser() override;
  support::Status EnableShutdownPrivilege() override;
  support::Status RestartComputer(const std::wstring& message) override;
};

}  // namespace platform
