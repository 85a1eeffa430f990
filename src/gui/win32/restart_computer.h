// The Review screen's restart: what the step screens ask of the system directly.
#pragma once

#include <string>

namespace gui::win32 {

// Enables the shutdown privilege and restarts the machine at once, programs closed without
// saving. Empty on success, else why it did not happen.
std::wstring RestartComputer();

}  // namespace gui::win32
