// The Shell calls on the Startup folders' shortcuts: IShellLinkW through IPersistFile.
#include <windows.h>
// After <windows.h>, which they need.
#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>

#include "platform/win32/com_ptr.h"
#include "platform/win32/shell_win32.h"

namespace platform {
namespace {

using win32::Com;
using win32::ComScope;

support::PortError ComFailure(const std::wstring& what, HRESULT hr) {
  return support::PortError{support::ErrorCode::kFailed, static_cast<std::uint32_t>(hr), what};
}

// A shell link loaded from `link` for reading or rewriting.
HRESULT LoadLink(const std::wstring& link, DWORD mode, Com<IShellLinkW>& shell_link,
                 Com<IPersistFile>& file) {
  HRESULT hr = ::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  reinterpret_cast<void**>(shell_link.Put()));
  if (SUCCEEDED(hr)) {
    hr = shell_link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(file.Put()));
  }
  if (SUCCEEDED(hr)) hr = file->Load(link.c_str(), mode);
  return hr;
}

}  // namespace

std::vector<std::wstring> Win32Shell::StartupFolders() {
  std::vector<std::wstring> folders;
  for (const KNOWNFOLDERID* id : {&FOLDERID_Startup, &FOLDERID_CommonStartup}) {
    PWSTR path = nullptr;
    const HRESULT result = ::SHGetKnownFolderPath(*id, KF_FLAG_DEFAULT, nullptr, &path);
    // The buffer is the caller's to free even when the call fails.
    if (SUCCEEDED(result) && path != nullptr) folders.emplace_back(path);
    ::CoTaskMemFree(path);
  }
  return folders;
}

support::Result<std::wstring> Win32Shell::LinkTarget(const std::wstring& link) {
  const ComScope com;
  Com<IShellLinkW> shell_link;
  Com<IPersistFile> file;
  HRESULT hr = LoadLink(link, STGM_READ, shell_link, file);
  if (FAILED(hr)) return ComFailure(L"IPersistFile::Load " + link, hr);
  std::wstring target(MAX_PATH * 2, L'\0');
  hr = shell_link->GetPath(target.data(), static_cast<int>(target.size()), nullptr, SLGP_RAWPATH);
  if (FAILED(hr)) return ComFailure(L"IShellLinkW::GetPath " + link, hr);
  target.resize(::wcslen(target.c_str()));
  return target;
}

support::Status Win32Shell::RetargetLink(const std::wstring& link, const std::wstring& target) {
  const ComScope com;
  Com<IShellLinkW> shell_link;
  Com<IPersistFile> file;
  HRESULT hr = LoadLink(link, STGM_READWRITE, shell_link, file);
  if (SUCCEEDED(hr)) hr = shell_link->SetPath(target.c_str());
  if (SUCCEEDED(hr)) hr = file->Save(link.c_str(), TRUE);
  if (FAILED(hr)) return ComFailure(L"IShellLinkW::SetPath " + link, hr);
  return {};
}

}  // namespace platform
