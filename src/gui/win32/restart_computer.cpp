#include "gui/win32/restart_computer.h"

#include <windows.h>

#include "gui/restart_advice.h"

namespace gui::win32 {
namespace {

std::wstring ErrorText(const wchar_t* what, DWORD code) {
  return std::wstring(what) + L" failed (error " + std::to_wstring(code) + L").";
}

// Planned, application, maintenance: the reason Windows records for this restart.
constexpr DWORD kRestartReason = 0x80040001;

}  // namespace

std::wstring RestartComputer() {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
    return ErrorText(L"Opening the process token", ::GetLastError());
  }
  TOKEN_PRIVILEGES privileges{};
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  const bool found = ::LookupPrivilegeValueW(nullptr, L"SeShutdownPrivilege",
                                             &privileges.Privileges[0].Luid) != FALSE;
  // AdjustTokenPrivileges succeeds without enabling anything when the token lacks the
  // privilege; only ERROR_SUCCESS afterwards says it is on.
  const bool enabled = found &&
                       ::AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr) &&
                       ::GetLastError() == ERROR_SUCCESS;
  const DWORD privilegeError = ::GetLastError();
  ::CloseHandle(token);
  if (!enabled) return ErrorText(L"Enabling the shutdown privilege", privilegeError);
  // The window showed the advice already; the event log keeps it with the restart.
  std::wstring message = kRestartAdvice;
  if (!::InitiateSystemShutdownExW(nullptr, message.data(), 0, TRUE, TRUE, kRestartReason)) {
    return ErrorText(L"The restart", ::GetLastError());
  }
  return L"";
}

}  // namespace gui::win32
