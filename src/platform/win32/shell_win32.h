// Win32Shell: ShellExecuteExW with the "runas" verb, and MessageBoxW.
#pragma once

#include "platform/shell.h"

namespace platform {

class Win32Shell final : public Shell {
 public:
  bool RunElevated(const std::wstring& exe_path, const std::wstring& parameters) override;
  support::Result<std::uint32_t> RunElevatedAndWait(const std::wstring& exe_path,
                                                    const std::wstring& parameters) override;
  void ShowMessage(const std::wstring& caption, const std::wstring& text,
                   MessageIcon icon) override;
  std::vector<std::wstring> StartupFolders() override;
  support::Result<std::wstring> LinkTarget(const std::wstring& link) override;
  support::Status RetargetLink(const std::wstring& link, const std::wstring& target) override;
};

}  // namespace platform
