// SimShell: the shell of the simulated machine. Records every elevation request and
// message box; the user accepts the UAC prompt unless a test says otherwise. A copy that
// is waited for runs as the processes sim's tool for its path. Shortcuts are files of the
// simulated disk that hold "[link]" and their target's path, so a shortcut that is no link
// (or one anyone could have written) reads as a broken one.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/shell.h"
#include "platform/sim/files_sim.h"
#include "platform/sim/processes_sim.h"

namespace platform {

class SimShell final : public Shell {
 public:
  struct ElevatedRun {
    std::wstring exe_path;
    std::wstring parameters;
    bool waited = false;
  };
  struct Message {
    std::wstring caption;
    std::wstring text;
    MessageIcon icon;
  };

  SimShell(SimProcesses& processes, SimFiles& files) : processes_(processes), files_(files) {}

  bool RunElevated(const std::wstring& exe_path, const std::wstring& parameters) override;
  support::Result<std::uint32_t> RunElevatedAndWait(const std::wstring& exe_path,
                                                    const std::wstring& parameters) override;
  void ShowMessage(const std::wstring& caption, const std::wstring& text,
                   MessageIcon icon) override;
  std::vector<std::wstring> StartupFolders() override;
  support::Result<std::wstring> LinkTarget(const std::wstring& link) override;
  support::Status RetargetLink(const std::wstring& link, const std::wstring& target) override;

  static constexpr wchar_t kUserStartup[] =
      L"C:\\Users\\Player\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup";
  static constexpr wchar_t kCommonStartup[] =
      L"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\StartUp";
  // The bytes of a shortcut to `target`.
  static std::string ShortcutBytes(const std::wstring& target);

  // Test controls.
  void SetElevationAccepted(bool accepted);
  // Every request, accepted or not.
  std::vector<ElevatedRun> elevated_runs();
  std::vector<Message> messages();

 private:
  SimProcesses& processes_;
  SimFiles& files_;
  std::mutex mutex_;
  bool accept_ = true;
  std::vector<ElevatedRun> elevated_runs_;
  std::vector<Message> messages_;
};

}  // namespace platform
