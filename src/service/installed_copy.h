// The installed copy that the service, the sign-in entry and the guard task start, and
// how another copy is told apart from it: by file identity, which a folder link, a
// different spelling or a file put at a name after the start cannot fake.
#pragma once

#include <optional>
#include <string>

#include "platform/files.h"

// The identity of the file `path` reaches; nullopt when it cannot be opened.
std::optional<platform::FileIdentity> IdentityOf(const std::wstring& path);

// The file at `path` is the installed copy itself.
bool IsInstalledCopy(const std::wstring& path);

// The image this process runs from is the installed copy.
bool RunsFromInstalledCopy();

// Puts a copy of the running image in place of the installed copy, for --install and the
// hand-off alike: the bytes come from the file the image is mapped from, never from a
// path someone could have swapped after the start. Empty on success; otherwise the
// reason, with the previous installed copy left in place.
std::wstring InstallRunningImage();
