// The registered messages copies of the program send each other's windows, the answer a
// window gives to "make way", and the one message a sender of lower integrity may deliver.
#pragma once

#include <cstdint>

#include "platform/desktop.h"
#include "support/result.h"

namespace update {

inline constexpr wchar_t kShowMessage[] = L"Veltrane.Show";
inline constexpr wchar_t kReplaceMessage[] = L"Veltrane.Replace";
// The shell announces its restart with it, from whatever integrity it runs at.
inline constexpr wchar_t kTaskbarCreatedMessage[] = L"TaskbarCreated";

// A window's answer to "Veltrane.Replace". Any other answer says nothing either way: 0 is
// what a window that does not know the message (or an earlier release) gives.
enum class ReplaceAnswer : std::uint64_t {
  kClosing = 0x56454C43,
  kRefused = 0x56454C52,  // it stays: steps run there
};

// Opens `window`, one of this program's, to the shell's restart and nothing more: a
// program of lower integrity never shows, replaces or steers it.
support::Status OpenToLowerIntegrity(platform::WindowHandle window);

}  // namespace update
