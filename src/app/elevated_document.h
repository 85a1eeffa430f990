// The --json document of a command that ran in an elevated copy.
//
// An unelevated command that changes the machine runs again elevated, and Windows gives
// that copy a console of its own, which the caller never sees. So the copy also leaves its
// document in the data folder, where only administrators write, and the caller prints
// that one: the script reads what was done, not the caller's view from before it.
#pragma once

#include <optional>
#include <string>

// The elevated copy: no document of an earlier copy outlives the start of this command...
void ForgetElevatedDocument();
// ...and this command's document is kept when it ends.
void KeepElevatedDocument(const std::string& document);

// The caller: the kept document of `command` that ended with `exit_code`; nullopt when
// there is none that names both (the caller then writes its own).
std::optional<std::string> ElevatedDocument(const std::wstring& command, int exit_code);
