// The measurement runs at realtime priority, and the process that ran it lives on: the window
// stays in the tray for days. A realtime process can starve the mouse and disk flushes, so
// the class and the thread priority it had come back however the measurement ends (a
// result, a failure, a cancel, an exception).
#pragma once

#include "platform/kernel_timer.h"

class PriorityScope {
 public:
  PriorityScope();
  ~PriorityScope();
  PriorityScope(const PriorityScope&) = delete;
  PriorityScope& operator=(const PriorityScope&) = delete;

 private:
  platform::PrioritySnapshot saved_;
};
