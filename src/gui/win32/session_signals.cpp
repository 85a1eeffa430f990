#include "gui/win32/session_signals.h"

#include <dwmapi.h>
#include <wtsapi32.h>

#include "gui/exposure_readings.h"
#include "platform/win32/system_module.h"

namespace gui::win32 {
namespace {

struct SessionModule {
  decltype(&::WTSRegisterSessionNotification) registerNotification = nullptr;
  decltype(&::WTSUnRegisterSessionNotification) unregisterNotification = nullptr;
  decltype(&::DwmGetWindowAttribute) getWindowAttribute = nullptr;
};

const SessionModule& Module() {
  static const SessionModule module = [] {
    platform::win32::SystemModule wtsapi(L"wtsapi32.dll");
    platform::win32::SystemModule dwmapi(L"dwmapi.dll");
    SessionModule bound;
    bound.registerNotification = VELTRANE_BIND(wtsapi, WTSRegisterSessionNotification);
    bound.unregisterNotification = VELTRANE_BIND(wtsapi, WTSUnRegisterSessionNotification);
    bound.getWindowAttribute = VELTRANE_BIND(dwmapi, DwmGetWindowAttribute);
    return bound;
  }();
  return module;
}

}  // namespace

void SessionSignals::Register(HWND window) {
  if (window_ != nullptr || Module().registerNotification == nullptr) return;
  if (Module().registerNotification(window, NOTIFY_FOR_THIS_SESSION)) window_ = window;
}

void SessionSignals::Unregister() {
  if (window_ == nullptr) return;
  Module().unregisterNotification(window_);
  window_ = nullptr;
}

bool SessionSignals::Cloaked(HWND window) {
  DWORD cloaked = 0;
  if (Module().getWindowAttribute == nullptr) return CloakedFromDwm(std::nullopt, cloaked);
  const HRESULT read = Module().getWindowAttribute(window, DWMWA_CLOAKED, &cloaked, sizeof cloaked);
  return CloakedFromDwm(read, cloaked);
}

}  // namespace gui::win32
