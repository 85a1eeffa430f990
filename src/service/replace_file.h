// Putting a new executable in place of an old one. The new bytes go to "<target>.new" and
// are flushed; the old file moves aside to a name no earlier leftover occupies, so a
// program that holds an old leftover open cannot block it; one move puts the new file in
// place. A running executable may be renamed, so this works on the copy that is executing.
#pragma once

#include <functional>
#include <string>

#include "support/result.h"

// What a replacement did: `error` is empty on success, otherwise the reason, with the old
// file back at the target (or the message says it could not be put back). `old_path` is
// where the previous file now lies; empty when there was none or it is back in place.
struct Replacement {
  std::wstring error;
  std::wstring old_path;
};

// Writes the new file through `write_new` (which must create the path it is given, as
// CREATE_NEW does, and flush it), then swaps it in.
Replacement ReplaceExecutable(const std::wstring& target,
                              const std::function<support::Status(const std::wstring&)>& write_new);

// Puts `old_path` back over `target` (a replacement the service would not run). Empty on
// success; otherwise the reason, the old file kept where it is.
std::wstring RestoreOld(const std::wstring& target, const std::wstring& old_path);

// Deletes what replacements of `target` left beside it ("<target>.old", "<target>.2.old",
// ...). A file still held by a copy that is just closing is retried for a little over a
// second; after that it is marked to go at the next reboot. Nothing is deleted while
// `target` is missing or carries no readable version: a leftover may then be the only
// copy of the program.
void DeleteLeftovers(const std::wstring& target);
