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
