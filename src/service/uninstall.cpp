// The timer service's and the installed copy's share of uninstall.
#include "service/uninstall.h"

#include <optional>

#include "app/output.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/system.h"
#include "service/same_path.h"
#include "service/service_control.h"
#include "service/service_values.h"

namespace {

// Whether either timer service is there; nullopt (reported) when that cannot be told:
// only "does not exist" means not installed.
std::optional<bool> AnyTimerServiceExists() {
  auto& services = platform::Sys().services;
  auto manager = services.OpenManager(platform::manager_access::kConnect);
  if (!manager) {
    PrintError(Format(L"OpenSCManager failed (error %u).", manager.error().win32_error));
    return std::nullopt;
  }
  bool any = false;
  for (const wchar_t* name : {kServiceName, kLegacyServiceName}) {
    auto service = services.Open(**manager, name, platform::service_access::kQueryStatus);
    if (service) {
      any = true;
    } else if (service.error().code != support::ErrorCode::kNotFound) {
      PrintError(Format(L"OpenService failed (error %u).", service.error().win32_error));
      return std::nullopt;
    }
  }
  return any;
}

// Step 1. Only the legacy service may be there; step 2 removes that one.
bool DeleteTimerService() {
  const std::optional<bool> exists = AnyTimerServiceExists();
  if (!exists) return false;
  if (!*exists) {
    PrintInfo(Format(L"Service is not installed."));
    return true;
  }
  PrintInfo(Format(L"Stopping service..."));
  (void)StopServiceByName(kServiceName);
  (void)StopServiceByName(kLegacyServiceName);
  if (!ServiceExists(kServiceName)) return true;
  auto& services = platform::Sys().services;
  auto manager = services.OpenManager(platform::manager_access::kConnect);
  if (!manager) {
    PrintError(Format(L"DeleteService failed (error %u).", manager.error().win32_error));
    return false;
  }
  auto service =
      services.Open(**manager, kServiceName,
                    platform::service_access::kDelete | platform::service_access::kQueryStatus);
  support::Status deleted = service ? services.Delete(**service) : support::Status(service.error());
  if (!deleted) {
    PrintError(Format(L"DeleteService failed (error %u).", deleted.error().win32_error));
    return false;
  }
  return true;
}

}  // namespace

bool RemoveTimerServices() {
  const bool deleted = DeleteTimerService();
  (void)RemoveLegacyService();
  return deleted;
}

void RemoveInstalledCopy() {
  auto& sys = platform::Sys();
  const std::wstring installed = InstalledExePath();
  if (IsSamePath(sys.environment.ExecutablePath(), installed)) {
    (void)sys.files.DeleteAtReboot(installed);
    PrintInfo(Format(L"The running executable will be deleted on the next reboot."));
    return;
  }
  if (!sys.files.Exists(installed)) return;
  const support::Status deleted = sys.files.Delete(installed);
  if (!deleted) {
    PrintError(Format(L"Could not delete %ls (error %u); delete it manually.", installed.c_str(),
                      deleted.error().win32_error));
    return;
  }
  (void)sys.files.RemoveEmptyDirectory(InstallFolder());
  PrintInfo(Format(L"Removed %ls", installed.c_str()));
}
