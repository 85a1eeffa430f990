// The single-instance lock a window start takes. A copy that is just ending still holds it
// for a moment, so a start tries again for a while before it gives the user the running
// window instead of its own.
#pragma once

#include <memory>

#include "platform/instance_lock.h"

namespace update {

struct GuiLock {
  // False: another copy was shown, and this one ends.
  bool open_window = true;
  // Null when the lock could not be made at all: the window then opens without it.
  std::unique_ptr<platform::HeldMutex> held;
};

// Up to 25 tries 100 ms apart. While the lock is held elsewhere: when a running copy is
// found, or on the last try, that copy is shown ("Veltrane.Show") when `show_running`
// (a sign-in start leaves a copy the user started as it is) and this one ends.
GuiLock TakeGuiLock(bool show_running = true);

}  // namespace update
