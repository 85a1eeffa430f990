// Questions with defaults, and the per-setting dwell of the tuning steps.
#include "app/feed.h"
#include "app/output.h"
#include "app/thread_context.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/system.h"

namespace {

constexpr std::size_t kLongestAnswer = 16;
constexpr std::uint64_t kDwellSliceMs = 40;
constexpr int kBreakWaits = 5;

}  // namespace

bool Confirm(const Options& options, const std::wstring& question, bool defaultYes) {
  auto& console = platform::Sys().console;
  // A stopped run says no to whatever it would have asked next.
  if (CurrentFeedCancelled()) return false;
  // Step 1: --yes answers without asking.
  if (options.assumeYes) return true;
  // Step 2: nobody can answer a file or pipe; take the default without reading it.
  if (!console.IsConsole(platform::StdStream::kIn)) return defaultYes;
  // Only a person at a console gets here, so the question may wait for an answer.
  WriteStandardOutput(Format(L"%ls %ls ", question.c_str(), defaultYes ? L"[Y/n]" : L"[y/N]"));
  const auto answer = console.ReadLine(kLongestAnswer);
  // Ctrl+C ends the console's read with nothing read, and Windows runs the break handler on
  // a thread of its own that may not have run yet: it gets a moment, so that a stop is never
  // taken for the default answer.
  for (int waits = 0; !answer && waits < kBreakWaits && !CurrentFeedCancelled(); ++waits) {
    platform::Sys().clock.Sleep(static_cast<std::uint32_t>(kDwellSliceMs));
  }
  if (CurrentFeedCancelled()) return false;
  // Step 4: a bare Enter is the default; only Y or y is yes.
  if (!answer || answer->empty()) return defaultYes;
  return (*answer)[0] == L'Y' || (*answer)[0] == L'y';
}

void DwellPause(std::uint32_t milliseconds) {
  if (milliseconds == 0 || !CurrentThreadContext().dwellEnabled) return;
  auto& clock = platform::Sys().clock;
  const std::uint64_t start = clock.TickCount64();
  while (!CurrentFeedCancelled() && clock.TickCount64() - start < milliseconds) {
    clock.Sleep(static_cast<std::uint32_t>(kDwellSliceMs));
  }
}
