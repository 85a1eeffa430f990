// Account port: who the program runs as.
#pragma once

#include <string>

#include "support/result.h"

namespace platform {

class Account {
 public:
  virtual ~Account() = default;
  // The process token's user as "DOMAIN\\name" (GetTokenInformation(TokenUser), then
  // LookupAccountSidW). kFailed with the error of the call that failed.
  virtual support::Result<std::wstring> CurrentUser() = 0;
  // The user signed in to this process's session as "DOMAIN\\name"
  // (WTSQuerySessionInformationW: WTSDomainName, WTSUserName). It differs from
  // CurrentUser when a standard user elevated with an administrator's credentials.
  // kUnsupported without the call; kFailed with its error.
  virtual support::Result<std::wstring> SessionUser() = 0;
};

}  // namespace platform
