#include "gui/restart_computer.h"

#include <cstdint>

#include "gui/restart_advice.h"
#include "platform/account.h"
#include "platform/system.h"

namespace gui {
namespace {

constexpr std::uint32_t kShutdownInProgress = 1115;

std::wstring Refusal(const support::PortError& error) {
  const std::wstring code = L" (error " + std::to_wstring(error.win32_error) + L")";
  if (error.win32_error == kShutdownInProgress) {
    return L"Windows is already shutting down; the changes apply when it starts again.";
  }
  if (error.code == support::ErrorCode::kAccessDenied) {
    return L"Windows does not let this account restart the computer" + code +
           L". Restart it from the Start menu.";
  }
  return L"Windows refused the restart" + code + L". Restart from the Start menu.";
}

}  // namespace

std::wstring RestartComputer() {
  platform::Account& account = platform::Sys().account;
  // Windows checks the privilege is enabled, not only held, and an administrator's token
  // holds it disabled.
  if (const support::Status enabled = account.EnableShutdownPrivilege(); !enabled) {
    return Refusal(enabled.error());
  }
  // The window showed the advice already; the event log keeps it with the restart.
  if (const support::Status restart = account.RestartComputer(kRestartAdvice); !restart) {
    return Refusal(restart.error());
  }
  return L"";
}

}  // namespace gui
