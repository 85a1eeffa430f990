// The timer service's share of uninstall; the whole flow is app/uninstall_flow.
#pragma once

// Stops and deletes "Veltrane" and the legacy service; false only when deleting "Veltrane"
// failed (reported).
bool RemoveTimerServices();
// Deletes the installed executable, or schedules that for the next boot when it is the
// running one (a running copy cannot delete itself).
void RemoveInstalledCopy();
