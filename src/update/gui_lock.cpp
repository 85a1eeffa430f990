#include "update/gui_lock.h"

#include "app/output.h"
#include "app/single_instance.h"
#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/system.h"
#include "update/running_copies.h"
#include "update/take_over.h"

namespace update {
namespace {

constexpr int kTries = 25;
constexpr std::uint32_t kRetryMs = 100;

}  // namespace

GuiLock TakeGuiLock(bool show_running) {
  auto& sys = platform::Sys();
  for (int attempt = 1;; ++attempt) {
    auto lock = AcquireSingleInstance();
    if (lock) return {true, std::move(lock.value())};
    if (lock.error().code != support::ErrorCode::kAlreadyExists) {
      AppendLog(L"The single-instance lock could not be created.");
      return {true, nullptr};
    }
    if (attempt == kTries || !FindRunningCopies().empty()) {
      if (show_running) ShowRunningCopy();
      return {false, nullptr};
    }
    sys.clock.Sleep(kRetryMs);
  }
}

}  // namespace update
