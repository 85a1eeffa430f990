// tune-history.csv lies in the data folder, where damage or a hand edit may leave anything:
// any bytes read as at most 500 entries, and a line appended reads back first with the
// entries that were there after it, in their order.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "measure/tune_history.h"
#include "platform/sim/sim_machine.h"

namespace {

constexpr wchar_t kFolder[] = L"C:\\ProgramData\\Veltrane";

bool Same(const HistoryEntry& a, const HistoryEntry& b) {
  return a.area == b.area && a.message == b.message && a.time == b.time;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static platform::SimMachine machine;
  static platform::ScopedSystem scoped(machine.system());
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  machine.files.Seed(std::wstring(kFolder) + L"\\tune-history.csv", bytes);
  if (ReadTuneHistoryLocked(kFolder).size() > kHistoryLineLimit) __builtin_trap();
  // Once the program has written the file, each append reads back first, with the entries
  // that were there after it in their order (the oldest may go over the limit).
  AppendTuneHistoryLocked(kFolder, L"Fuzz", L"first");
  const std::vector<HistoryEntry> before = ReadTuneHistoryLocked(kFolder);
  AppendTuneHistoryLocked(kFolder, L"Fuzz", L"appended, once");
  const std::vector<HistoryEntry> after = ReadTuneHistoryLocked(kFolder);
  if (before.empty() || before[0].message != L"first") __builtin_trap();
  if (after.empty() || after.size() > kHistoryLineLimit) __builtin_trap();
  if (after[0].area != L"Fuzz" || after[0].message != L"appended  once") __builtin_trap();
  if (after.size() - 1 > before.size() ||
      !std::equal(after.begin() + 1, after.end(), before.begin(), Same)) {
    __builtin_trap();
  }
  return 0;
}
