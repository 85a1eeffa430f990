// A shell link file saved through IShellLinkW, for the suites and the end-to-end probe that
// need a shortcut to exist before the program reads or retargets it.
#pragma once

#include <windows.h>
// After <windows.h>, which they need.
#include <objbase.h>
#include <shlobj.h>

#include <string>

namespace contract {

// Saves `link` pointing at `target`; false when it could not be made.
inline bool SaveShortcut(const std::wstring& link, const std::wstring& target) {
  const HRESULT joined = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  IShellLinkW* shell_link = nullptr;
  IPersistFile* file = nullptr;
  const bool saved =
      SUCCEEDED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&shell_link))) &&
      SUCCEEDED(shell_link->SetPath(target.c_str())) &&
      SUCCEEDED(shell_link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
      SUCCEEDED(file->Save(link.c_str(), TRUE));
  if (file != nullptr) file->Release();
  if (shell_link != nullptr) shell_link->Release();
  if (SUCCEEDED(joined)) ::CoUninitialize();
  return saved;
}

}  // namespace contract
