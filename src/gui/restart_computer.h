// The Review screen's restart, which the steps that change boot-time settings ask for.
#pragma once

#include <string>

namespace gui {

// Enables the shutdown privilege and restarts the machine at once, programs closed without
// saving, through the account port. Empty when Windows accepted the restart, else the
// sentence the Review screen shows (and the log keeps) in its place.
std::wstring RestartComputer();

}  // namespace gui
