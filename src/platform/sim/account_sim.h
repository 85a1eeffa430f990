// SimAccount: the simulated user the program runs as, and the one signed in to the
// session: the same account unless a test elevated with someone else's credentials. Its
// token holds the shutdown privilege disabled, as an administrator's does, and a restart is
// refused until it is enabled; a restart accepted leaves the machine shutting down, so a
// second one is refused as Windows refuses it.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/account.h"

namespace platform {

class SimAccount final : public Account {
 public:
  support::Result<std::wstring> CurrentUser() override;
  support::Result<std::wstring> SessionUser() override;
  support::Status EnableShutdownPrivilege() override;
  support::Status RestartComputer(const std::wstring& message) override;

  // Test controls.
  void SetUser(const std::wstring& domain_and_name);
  // A standard user signed in and elevated with the administrator `SetUser` names.
  void SetSessionUser(const std::wstring& domain_and_name);
  // The lookup fails (as LookupAccountSidW does for an orphaned SID).
  void FailLookup(bool fail);
  // A policy took the shutdown privilege away from this account.
  void RemoveShutdownPrivilege();
  // The restart is refused with this error (0 lets it through), as for a reason the sim
  // does not model.
  void RefuseRestart(std::uint32_t win32_error);
  // Restarts Windows accepted, each with its message.
  std::vector<std::wstring> restarts();

 private:
  std::mutex mutex_;
  std::wstring user_ = L"GAMING-PC\\Player";
  std::wstring session_user_;  // empty: the token's own user
  bool fail_ = false;
  bool shutdown_held_ = true;
  bool shutdown_enabled_ = false;
  std::uint32_t restart_refusal_ = 0;
  std::vector<std::wstring> restarts_;
};

}  // namespace platform
