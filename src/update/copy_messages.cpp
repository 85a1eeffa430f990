#include "update/copy_messages.h"

#include "platform/system.h"

namespace update {

support::Status OpenToLowerIntegrity(platform::WindowHandle window) {
  return platform::Sys().desktop.AllowFromLowerIntegrity(window, kTaskbarCreatedMessage);
}

}  // namespace update
