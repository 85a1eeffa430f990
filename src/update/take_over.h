// Converging the copies on one machine before the window opens: the newest version wins,
// is copied over the installed one, the service and every startup entry are pointed at
// the installed copy (never at another), and older running copies are asked to close.
// Each problem is logged and the start goes on; nothing here fails the start.
#pragma once

#include <string>

#include "update/copy_messages.h"

namespace update {

// True when this process should go on to open its window, false when it should exit
// (another copy was shown or started). `args` is this process's argument text.
bool TakeOverFromOtherCopies(const std::wstring& args);

// The ".old" files replacements left beside the running and the installed executable,
// unless that executable is missing or unreadable.
void DeleteLeftovers();

// Starts the installed copy with "--show" from its own folder, once an update has put the
// release there. False when there is none to start.
bool RelaunchWithShow();

// Posts a registered message to every top-level window.
void Broadcast(const std::wstring& message);

// Broadcasts "Veltrane.Show" after letting the copy that receives it take the foreground.
void ShowRunningCopy();

}  // namespace update
