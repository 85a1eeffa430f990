// "What changes" on a step's confirm screen: the step's own plan (the rows --plan STEP
// prints), read on a thread of its own each time the screen opens, since planning runs the
// step against a recording view and reads the machine as it is now.
#pragma once

#include <future>
#include <optional>

#include "gui/gui_host.h"
#include "gui/scroll_list.h"

namespace gui {

class StepChanges {
 public:
  // The confirm screen of `step` opened: its plan is read again, after any read still on
  // its way.
  void Open(const GuiHost& host, int step);
  // On the window thread: takes a finished read and starts the one asked for since; true
  // when rows arrived.
  bool Poll(const GuiHost& host);
  bool Reading() const { return load_.valid(); }
  // The plan of `step` once read, else null (still reading, or another step's).
  const StepPlan* PlanOf(int step) const {
    return plan_ && planStep_ == step && !Reading() ? &*plan_ : nullptr;
  }
  ScrollList& list() { return list_; }

 private:
  void Read(const GuiHost& host, int step);

  std::future<StepPlan> load_;
  int loading_ = -1;
  int wanted_ = -1;  // asked for while another read was on its way
  std::optional<StepPlan> plan_;
  int planStep_ = -1;
  ScrollList list_;
};

}  // namespace gui
