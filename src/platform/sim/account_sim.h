// SimAccount: the simulated user the program runs as, and the one signed in to the
// session: the same account unless a test elevated with someone else's credentials.
#pragma once

#include <mutex>
#include <string>

#include "platform/account.h"

namespace platform {

class SimAccount final : public Account {
 public:
  support::Result<std::wstring> CurrentUser() override;
  support::Result<std::wstring> SessionUser() override;

  // Test controls.
  void SetUser(const std::wstring& domain_and_name);
  // A standard user signed in and elevated with the administrator `SetUser` names.
  void SetSessionUser(const std::wstring& domain_and_name);
  // The lookup fails (as LookupAccountSidW does for an orphaned SID).
  void FailLookup(bool fail);

 private:
  std::mutex mutex_;
  std::wstring user_ = L"GAMING-PC\\Player";
  std::wstring session_user_;  // empty: the token's own user
  bool fail_ = false;
};

}  // namespace platform
