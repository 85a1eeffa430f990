#include "app/task_user.h"

#include "app/output.h"
#include "platform/account.h"
#include "platform/system.h"
#include "support/text_match.h"

std::wstring LogonTaskUser() {
  auto& account = platform::Sys().account;
  const auto token = account.CurrentUser();
  const auto session = account.SessionUser();
  if (!session || session->empty()) return token ? *token : std::wstring();
  if (token && support::LowerCase(*token) != support::LowerCase(*session)) {
    AppendLog(Format(L"Veltrane runs as %ls, but %ls is signed in: the logon task is made for %ls.",
                     token->c_str(), session->c_str(), session->c_str()));
  }
  return *session;
}
