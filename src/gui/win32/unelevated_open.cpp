#include "gui/win32/unelevated_open.h"

#include <windows.h>
// After <windows.h>, which they need.
#include <exdisp.h>
#include <servprov.h>
#include <shldisp.h>
#include <shlguid.h>
#include <shlobj.h>
#include <shlwapi.h>

#include "platform/win32/com_ptr.h"

namespace gui::win32 {
namespace {

using platform::win32::Bstr;
using platform::win32::Com;

// The desktop's shell as an automation object; null where there is no desktop window (the
// shell is not running, or the system has no such service).
bool OpenThroughDesktop(const std::wstring& target) {
  Com<IShellWindows> windows;
  if (FAILED(::CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_LOCAL_SERVER, IID_IShellWindows,
                                reinterpret_cast<void**>(windows.Put())))) {
    return false;
  }
  VARIANT location{};
  location.vt = VT_I4;
  location.lVal = CSIDL_DESKTOP;
  VARIANT empty{};
  long hwnd = 0;
  Com<IDispatch> found;
  if (windows->FindWindowSW(&location, &empty, SWC_DESKTOP, &hwnd, SWFO_NEEDDISPATCH,
                            found.Put()) != S_OK) {
    return false;
  }
  Com<IShellBrowser> browser;
  if (FAILED(::IUnknown_QueryService(found.Get(), SID_STopLevelBrowser, IID_IShellBrowser,
                                     reinterpret_cast<void**>(browser.Put())))) {
    return false;
  }
  Com<IShellView> view;
  if (FAILED(browser->QueryActiveShellView(view.Put()))) return false;
  Com<IDispatch> background;
  if (FAILED(view->GetItemObject(SVGIO_BACKGROUND, IID_IDispatch,
                                 reinterpret_cast<void**>(background.Put())))) {
    return false;
  }
  Com<IShellFolderViewDual> folder_view;
  if (FAILED(background->QueryInterface(IID_IShellFolderViewDual,
                                        reinterpret_cast<void**>(folder_view.Put())))) {
    return false;
  }
  Com<IDispatch> application;
  if (FAILED(folder_view->get_Application(application.Put()))) return false;
  Com<IShellDispatch2> shell;
  if (FAILED(application->QueryInterface(IID_IShellDispatch2,
                                         reinterpret_cast<void**>(shell.Put())))) {
    return false;
  }
  const Bstr file(target);
  VARIANT none{};
  return SUCCEEDED(shell->ShellExecute(file.get(), none, none, none, none));
}

bool IsLocalFile(const std::wstring& target) {
  return target.size() > 3 && target[1] == L':' && target[2] == L'\\' &&
         ::GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool OpenInNotepad(const std::wstring& file) {
  wchar_t system[MAX_PATH] = {};
  const UINT length = ::GetSystemDirectoryW(system, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return false;
  const std::wstring notepad = std::wstring(system) + L"\\notepad.exe";
  std::wstring command_line = L"\"" + notepad + L"\" \"" + file + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(notepad.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
    return false;
  }
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return true;
}

}  // namespace

std::wstring OpenUnelevated(const std::wstring& target) {
  if (OpenThroughDesktop(target)) return L"";
  if (IsLocalFile(target) && OpenInNotepad(target)) return L"";
  return L"Could not open " + target +
         L" without administrator rights: the desktop's shell "
         L"did not answer.";
}

}  // namespace gui::win32
