// Account port: who the program runs as, and what its token lets it do to the machine.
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

  // Enables the shutdown privilege in the process token (AdjustTokenPrivileges).
  // Administrators and users hold it disabled; a policy may take it away, and then the
  // call succeeds without enabling anything: kAccessDenied with 1300 (ERROR_NOT_ALL_ASSIGNED).
  virtual support::Status EnableShutdownPrivilege() = 0;
  // Restarts this computer at once: no time-out, no dialog, programs closed without saving,
  // recorded as a planned application restart for maintenance with `message`
  // (InitiateSystemShutdownExW). Windows checks the calling thread's token: without the
  // shutdown privilege enabled it refuses (kAccessDenied, 1314), and a shutdown already
  // under way refuses another (kFailed, 1115). Success means Windows accepted the request;
  // the restart follows asynchronously.
  virtual support::Status RestartComputer(const std::wstring& message) = 0;
};

}  // namespace platform
