#include "update/stopped_services.h"

#include "service/service_control.h"

namespace update {

bool StoppedServices::StopRunning() {
  for (const wchar_t* name : {kServiceName, kLegacyServiceName}) {
    if (!IsServiceRunning(name)) continue;
    if (!StopServiceByName(name)) {
      (void)StartAgain();
      return false;
    }
    stopped_.emplace_back(name);
  }
  return true;
}

bool StoppedServices::StartAgain() {
  std::erase_if(stopped_, [](const std::wstring& name) { return StartServiceByName(name); });
  return stopped_.empty();
}

}  // namespace update
