// --uninstall: takes away everything the product put on the machine, in the one order that
// works: every restore reads its records before the product key that holds them goes.
#pragma once

// False only when deleting the timer service failed.
bool UninstallTimerService();
