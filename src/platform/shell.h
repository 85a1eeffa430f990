// Shell port: the elevation relaunch, message boxes, and the shortcuts of the Startup
// folders.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/result.h"

#include "support/result.h"

namespace platform {

enum class MessageIcon { kWarning, kError, kInformation };

class Shell {
 public:
  virtual ~Shell() = default;
  // ShellExecuteExW(verb "runas", SW_SHOWNORMAL); true when the shell accepted the
  // request. The started process is not waited for.
  virtual bool RunElevated(const std::wstring& exe_path, const std::wstring& parameters) = 0;
  // The same request, then a wait until the elevated process has ended: its exit code.
  // kAccessDenied (ERROR_CANCELLED) when the user declined the prompt; otherwise kFailed
  // with the error of the call that failed.
  virtual support::Result<std::uint32_t> RunElevatedAndWait(const std::wstring& exe_path,
                                                            const std::wstring& parameters) = 0;
  // MessageBoxW with no owner.
  virtual void ShowMessage(const std::wstring& caption, const std::wstring& text,
                           MessageIcon icon) = 0;
  // SHGetKnownFolderPath of FOLDERID_Startup (the user's) and FOLDERID_CommonStartup, in
  // that order; a folder that cannot be had is left out.
  virtual std::vector<std::wstring> StartupFolders() = 0;
  // The target path of a shell link file (IShellLinkW::GetPath after IPersistFile::Load,
  // without resolving it). COM is joined for the call when the thread has none.
  virtual support::Result<std::wstring> LinkTarget(const std::wstring& link) = 0;
  // IShellLinkW::SetPath to `target`, then IPersistFile::Save over the same file; the
  // link's arguments, folder and icon stay as they were.
  virtual support::Status RetargetLink(const std::wstring& link, const std::wstring& target) = 0;
};

}  // namespace platform
