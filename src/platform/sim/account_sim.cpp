#include "platform/sim/account_sim.h"

namespace platform {

support::Result<std::wstring> SimAccount::CurrentUser() {
  std::lock_guard lock(mutex_);
  if (fail_) return support::Fail(support::ErrorCode::kFailed, L"LookupAccountSidW", 1332);
  return user_;
}

support::Result<std::wstring> SimAccount::SessionUser() {
  std::lock_guard lock(mutex_);
  // A failed lookup stands for a user nobody can name: the session then has none either
  // (a service's session).
  if (fail_) {
    return support::Fail(support::ErrorCode::kFailed, L"WTSQuerySessionInformationW", 1312);
  }
  return session_user_.empty() ? user_ : session_user_;
}

support::Status SimAccount::EnableShutdownPrivilege() {
  std::lock_guard lock(mutex_);
  if (!shutdown_held_) {
    return support::Fail(support::ErrorCode::kAccessDenied, L"AdjustTokenPrivileges", 1300);
  }
  shutdown_enabled_ = true;
  return {};
}

support::Status SimAccount::RestartComputer(const std::wstring& message) {
  std::lock_guard lock(mutex_);
  if (!shutdown_enabled_) {
    return support::Fail(support::ErrorCode::kAccessDenied, L"InitiateSystemShutdownExW", 1314);
  }
  if (!restarts_.empty()) {
    return support::Fail(support::ErrorCode::kFailed, L"InitiateSystemShutdownExW", 1115);
  }
  if (restart_refusal_ != 0) {
    return support::Fail(support::ErrorCode::kFailed, L"InitiateSystemShutdownExW",
                         restart_refusal_);
  }
  restarts_.push_back(message);
  return {};
}

void SimAccount::RemoveShutdownPrivilege() {
  std::lock_guard lock(mutex_);
  shutdown_held_ = shutdown_enabled_ = false;
}

void SimAccount::RefuseRestart(std::uint32_t win32_error) {
  std::lock_guard lock(mutex_);
  restart_refusal_ = win32_error;
}

std::vector<std::wstring> SimAccount::restarts() {
  std::lock_guard lock(mutex_);
  return restarts_;
}

void SimAccount::SetSessionUser(const std::wstring& domain_and_name) {
  std::lock_guard lock(mutex_);
  session_user_ = domain_and_name;
}

void SimAccount::SetUser(const std::wstring& domain_and_name) {
  std::lock_guard lock(mutex_);
  user_ = domain_and_name;
}

void SimAccount::FailLookup(bool fail) {
  std::lock_guard lock(mutex_);
  fail_ = fail;
}

}  // namespace platform
