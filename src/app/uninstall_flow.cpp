#include "app/uninstall_flow.h"

#include "app/output.h"
#include "app/product.h"
#include "health/login_entry.h"
#include "platform/registry.h"
#include "platform/system.h"
#include "platform/task_scheduler.h"
#include "service/global_flag.h"
#include "service/service_values.h"
#include "service/uninstall.h"
#include "tweaks/cpu_tune.h"
#include "tweaks/gpu_config.h"
#include "tweaks/hardening_records.h"
#include "tweaks/small_steps.h"

namespace {

// Every value the product changed, from its one record each. False when something recorded
// could not be put back.
bool RestoreChangedSettings() {
  // The hardening's own records first: a plan it wrote that is also a step's plan holds
  // only values the step never recorded, so the order between them does not matter, but an
  // earlier version's duplicate records end with the steps' values.
  bool restored = RestoreHardening();
  restored = RestoreCpuTune() && restored;
  restored = RestoreGpuConfig() && restored;
  // Storage gives SysMain its start type back before compression is turned on again:
  // the memory manager's cmdlets fail while SysMain is disabled.
  restored = RestoreStorage() && restored;
  restored = RestoreMemory() && restored;
  return RestoreGlobalTimerRequests() && restored;
}

}  // namespace

bool UninstallTimerService() {
  auto& sys = platform::Sys();
  const bool servicesRemoved = RemoveTimerServices();
  // The startup guard's task; whether it existed does not matter.
  (void)sys.task_scheduler.Delete(L"Veltrane Guard");
  // The product key goes only when every restore succeeded: its records are the only way
  // back for what a failed restore left.
  if (RestoreChangedSettings()) {
    (void)sys.registry.DeleteTree(platform::Hive::kLocalMachine, kProductKey);
  } else {
    PrintError(
        Format(L"Some settings could not be restored; their previous values stay under "
               L"HKLM\\%ls so that a later uninstall can restore them.",
               kProductKey));
  }
  RemoveInstalledCopy();
  // The sign-in task would start a copy that is gone; the Run value of older versions too.
  UpdateLoginEntry(false);
  return servicesRemoved;
}
