// Links and the log opened for the user without this process's administrator rights. The
// shell would start, as administrator, whatever handler HKCU\Software\Classes names for an
// address or a file type, and any program of the user may write there.
#pragma once

#include <string>

namespace gui::win32 {

// Asks the desktop's shell, which runs as the user, to open `target` (IShellWindows →
// the desktop's view → IShellDispatch2::ShellExecute). A local file it cannot open that
// way is shown in Notepad, started by its full System32 path. Empty on success, else why
// not; nothing is ever started through this process's own shell.
std::wstring OpenUnelevated(const std::wstring& target);

}  // namespace gui::win32
