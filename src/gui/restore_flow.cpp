#include "gui/restore_flow.h"

#include <chrono>

#include "gui/steps.h"

namespace gui {

const wchar_t* RestoreRefusal(bool stepBusy, bool fullTuneActive, bool driverBusy, bool restoring) {
  if (restoring) return L"A restore is already running. Wait until it has finished.";
  if (driverBusy) {
    return L"The driver download or install is still running. Restore when it has finished.";
  }
  if (stepBusy || fullTuneActive) {
    return L"A step is still running. Restore previous values when it has finished.";
  }
  return nullptr;
}

std::wstring RestoreQuestion(int step) {
  const char* name = kStepNames[static_cast<std::size_t>(step)];
  const std::wstring title(name, name + std::char_traits<char>::length(name));
  return L"Restore the values " + title +
         L" changed?\n\nEvery setting it recorded goes back to the value it had before, and "
         L"its records are removed. The other steps, the timer service and your choices stay "
         L"as they are. " +
         title + L" is left out of the full tune until you select it again.";
}

bool RestoreFlow::Start(const GuiHost& host, int step) {
  if (Running()) return false;
  feed_.Reset();
  report_ = {};
  step_ = step;
  phase_ = RestorePhase::kRunning;
  run_ = std::async(std::launch::async, [this, step, restore = host.restoreStep] {
    BindThreadFeed(&feed_);
    int code = 1;
    try {
      code = restore ? restore(step, feed_) : 1;
    } catch (...) {
      feed_.AddLine(L"ERROR: The restore stopped before it had finished.");
    }
    UnbindThreadFeed();
    return code;
  });
  return true;
}

bool RestoreFlow::Poll() {
  const std::uint64_t seen = report_.version;
  feed_.Snapshot(report_);
  bool changed = report_.version != seen;
  if (run_.valid() && run_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
    const int code = run_.get();
    phase_ = code == 0   ? RestorePhase::kRestored
             : code == 2 ? RestorePhase::kNothing
                         : RestorePhase::kFailed;
    feed_.Snapshot(report_);  // the last lines came before the end
    changed = true;
  }
  return changed;
}

void RestoreFlow::Dismiss() {
  if (Running()) return;
  phase_ = RestorePhase::kNone;
  step_ = -1;
  report_ = {};
}

}  // namespace gui
