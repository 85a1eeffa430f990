#include "platform/win32/account_win32.h"

#include <windows.h>
// After <windows.h>, which they need.
#include <reason.h>
#include <wtsapi32.h>

#include <vector>

#include "platform/win32/system_module.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/win32_error.h"

namespace platform {
using win32::LastError;

namespace {

struct SessionApi {
  decltype(&::WTSQuerySessionInformationW) query = nullptr;
  decltype(&::WTSFreeMemory) free = nullptr;
};

const SessionApi& Session() {
  static const SessionApi api = [] {
    win32::SystemModule module(L"wtsapi32.dll");
    return SessionApi{VELTRANE_BIND(module, WTSQuerySessionInformationW),
                      VELTRANE_BIND(module, WTSFreeMemory)};
  }();
  return api;
}

// One text of this process's session; the call's buffer is freed before it returns.
support::Result<std::wstring> SessionText(WTS_INFO_CLASS what) {
  const SessionApi& api = Session();
  if (api.query == nullptr || api.free == nullptr) {
    return support::Fail(support::ErrorCode::kUnsupported, L"WTSQuerySessionInformationW",
                         ERROR_PROC_NOT_FOUND);
  }
  LPWSTR text = nullptr;
  DWORD bytes = 0;
  if (!api.query(WTS_CURRENT_SERVER_HANDLE, WTS_CURRENT_SESSION, what, &text, &bytes) ||
      text == nullptr) {
    return LastError(L"WTSQuerySessionInformationW");
  }
  std::wstring copy = text;
  api.free(text);
  return copy;
}

}  // namespace

support::Result<std::wstring> Win32Account::CurrentUser() {
  // Step 1: the token's user SID.
  win32::UniqueHandle token;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.Put())) {
    return LastError(L"OpenProcessToken");
  }
  DWORD size = 0;
  ::GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> buffer(size);
  if (size == 0 || !::GetTokenInformation(token.Get(), TokenUser, buffer.data(), size, &size)) {
    return LastError(L"GetTokenInformation");
  }
  const PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
  // Step 2: its account and domain names, sized by a first call.
  DWORD name_len = 0, domain_len = 0;
  SID_NAME_USE use{};
  ::LookupAccountSidW(nullptr, sid, nullptr, &name_len, nullptr, &domain_len, &use);
  std::wstring name(name_len, L'\0'), domain(domain_len, L'\0');
  if (name_len == 0 || !::LookupAccountSidW(nullptr, sid, name.data(), &name_len, domain.data(),
                                            &domain_len, &use)) {
    return LastError(L"LookupAccountSidW");
  }
  name.resize(name_len);
  domain.resize(domain_len);
  return domain + L"\\" + name;
}

}  // namespace platform

namespace platform {

support::Result<std::wstring> Win32Account::SessionUser() {
  const auto domain = SessionText(WTSDomainName);
  if (!domain) return domain.error();
  const auto name = SessionText(WTSUserName);
  if (!name) return name.error();
  // A session nobody signed in to (a service's) has no user.
  if (name->empty()) {
    return support::Fail(support::ErrorCode::kFailed, L"WTSQuerySessionInformationW",
                         ERROR_NO_SUCH_LOGON_SESSION);
  }
  return *domain + L"\\" + *name;
}

support::Status Win32Account::EnableShutdownPrivilege() {
  win32::UniqueHandle token;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES, token.Put())) {
    return LastError(L"OpenProcessToken");
  }
  TOKEN_PRIVILEGES privileges{};
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  if (!::LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid)) {
    return LastError(L"LookupPrivilegeValueW");
  }
  if (!::AdjustTokenPrivileges(token.Get(), FALSE, &privileges, 0, nullptr, nullptr)) {
    return LastError(L"AdjustTokenPrivileges");
  }
  // A token without the privilege still succeeds, enabling nothing: only this says so.
  if (const DWORD code = ::GetLastError(); code != ERROR_SUCCESS) {
    return support::Fail(support::ErrorCode::kAccessDenied, L"AdjustTokenPrivileges", code);
  }
  return {};
}

support::Status Win32Account::RestartComputer(const std::wstring& message) {
  // Planned, application, maintenance: the reason the event log keeps with the restart.
  constexpr DWORD kReason =
      SHTDN_REASON_FLAG_PLANNED | SHTDN_REASON_MAJOR_APPLICATION | SHTDN_REASON_MINOR_MAINTENANCE;
  std::wstring text = message;
  if (!::InitiateSystemShutdownExW(nullptr, text.data(), 0, TRUE, TRUE, kReason)) {
    const DWORD code = ::GetLastError();
    // The privilege's refusal is a right withheld, like an access list's.
    return code == ERROR_PRIVILEGE_NOT_HELD ? support::Fail(support::ErrorCode::kAccessDenied,
                                                            L"InitiateSystemShutdownExW", code)
                                            : win32::FromWin32(code, L"InitiateSystemShutdownExW");
  }
  return {};
}

}  // namespace platform
