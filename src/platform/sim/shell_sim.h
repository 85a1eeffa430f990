// SimShell: the shell of the simulated machine. Records every elevation request and
// message box; the user accepts the UAC prompt unless a test says otherwise. A copy that
// is waited for runs as the processes sim's tool for its path.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/shell.h"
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

  explicit SimShell(SimProcesses& processes) : processes_(processes) {}

  bool RunElevated(const std::wstring& exe_path, const std::wstring& parameters) override;
  support::Result<std::uint32_t> RunElevatedAndWait(const std::wstring& exe_path,
                                                    const std::wstring& parameters) override;
  void ShowMessage(const std::wstring& caption, const std::wstring& text,
                   MessageIcon icon) override;

  // Test controls.
  void SetElevationAccepted(bool accepted);
  // Every request, accepted or not.
  std::vector<ElevatedRun> elevated_runs();
  std::vector<Message> messages();

 private:
  SimProcesses& processes_;
  std::mutex mutex_;
  bool accept_ = true;
  std::vector<ElevatedRun> elevated_runs_;
  std::vector<Message> messages_;
};

}  // namespace platform
