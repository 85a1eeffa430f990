// Which copy of the program starts at sign-in, and the logon task that starts it.
#pragma once

#include <string>

// The installed copy; empty when it is missing or has no readable version. A copy
// anywhere else (Downloads) may be replaced by any program the user runs, and what the
// sign-in task starts runs with the user's highest rights.
std::wstring PreferredExecutablePath();

// The signed-in user's logon task that starts the preferred copy with "--tray" and the
// highest rights, so sign-in meets no UAC prompt; registered when `enabled`, else
// deleted. The Run value earlier versions wrote is removed either way: started from there
// the program would ask for elevation at every sign-in. What Task Scheduler refuses is
// logged and left as it was.
void UpdateLoginEntry(bool enabled);

// The sign-in task of `user` ("DOMAIN\\name"): one per account on the machine.
std::wstring LoginTaskName(const std::wstring& user);
