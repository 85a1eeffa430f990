#include "platform/win32/shell_win32.h"

#include <windows.h>
// After <windows.h>, which it needs.
#include <shellapi.h>

#include "platform/win32/unique_handle.h"
#include "platform/win32/win32_error.h"

namespace platform {

namespace {

// ShellExecuteExW with "runas"; the started process's handle (null when the shell gave
// none), or the error.
support::Result<win32::UniqueHandle> StartElevated(const std::wstring& exe_path,
                                                   const std::wstring& parameters) {
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof(info);
  // NOASYNC: the request is complete when the call returns, even if this thread ends.
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC;
  info.lpVerb = L"runas";
  info.lpFile = exe_path.c_str();
  info.lpParameters = parameters.c_str();
  info.nShow = SW_SHOWNORMAL;
  if (!::ShellExecuteExW(&info)) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_CANCELLED) {
      return support::Fail(support::ErrorCode::kAccessDenied, L"ShellExecuteExW runas", error);
    }
    return win32::FromWin32(error, L"ShellExecuteExW runas");
  }
  return win32::UniqueHandle(info.hProcess);
}

}  // namespace

bool Win32Shell::RunElevated(const std::wstring& exe_path, const std::wstring& parameters) {
  // The elevated copy runs on by itself; its handle is let go at once.
  return StartElevated(exe_path, parameters).ok();
}

support::Result<std::uint32_t> Win32Shell::RunElevatedAndWait(const std::wstring& exe_path,
                                                              const std::wstring& parameters) {
  auto started = StartElevated(exe_path, parameters);
  if (!started) return started.error();
  const win32::UniqueHandle& process = *started;
  if (!process) {
    return support::Fail(support::ErrorCode::kFailed, L"ShellExecuteExW runas",
                         ERROR_INVALID_HANDLE);
  }
  if (::WaitForSingleObject(process.Get(), INFINITE) != WAIT_OBJECT_0) {
    return win32::LastError(L"WaitForSingleObject");
  }
  DWORD exit_code = 0;
  if (!::GetExitCodeProcess(process.Get(), &exit_code)) {
    return win32::LastError(L"GetExitCodeProcess");
  }
  return std::uint32_t{exit_code};
}

void Win32Shell::ShowMessage(const std::wstring& caption, const std::wstring& text,
                             MessageIcon icon) {
  UINT style = MB_ICONINFORMATION;
  if (icon == MessageIcon::kWarning) style = MB_ICONWARNING;
  if (icon == MessageIcon::kError) style = MB_ICONERROR;
  ::MessageBoxW(nullptr, text.c_str(), caption.c_str(), style);
}

}  // namespace platform
