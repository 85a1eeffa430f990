// "Restore previous values" on a step's screen: one step's restore at a time, on a thread
// of its own, its lines shown as they come and then how it ended. It never runs beside a
// step: it is refused while one runs or waits, and the scheduler starts none while it runs.
#pragma once

#include <future>
#include <string>

#include "gui/gui_host.h"
#include "gui/shared_state.h"

namespace gui {

enum class RestorePhase { kNone, kRunning, kRestored, kFailed, kNothing };

// Null when a restore may start now, else the sentence that says why not. Any step running
// or queued by a full tune counts, not only the step itself: steps share what they write
// (the power plan, the graphics driver, service start types).
const wchar_t* RestoreRefusal(bool stepBusy, bool fullTuneActive, bool driverBusy, bool restoring);
// The question asked before `step`'s restore.
std::wstring RestoreQuestion(int step);

class RestoreFlow {
 public:
  RestoreFlow() = default;
  // A restore under way is waited for: it is never cut off half done.
  ~RestoreFlow() = default;
  RestoreFlow(const RestoreFlow&) = delete;
  RestoreFlow& operator=(const RestoreFlow&) = delete;

  // Starts `step`'s restore through `host.restoreStep`; false while one runs.
  bool Start(const GuiHost& host, int step);
  // On the window thread: copies the restore's lines and takes its end; true when
  // something the screen shows changed.
  bool Poll();
  bool Running() const { return phase_ == RestorePhase::kRunning; }
  RestorePhase Phase() const { return phase_; }
  int Step() const { return step_; }
  // The lines so far (`lines` of the copy).
  const FeedSnapshot& Report() const { return report_; }
  // The screen it was shown on was left: an ended report goes.
  void Dismiss();

 private:
  SharedState feed_;
  FeedSnapshot report_;
  std::future<int> run_;
  RestorePhase phase_ = RestorePhase::kNone;
  int step_ = -1;
};

}  // namespace gui
