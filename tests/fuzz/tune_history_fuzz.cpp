// tune-history.csv lies in the data folder, where damage or a hand edit may leave anything:
// any bytes read as at most 500 entries, and a line appended reads back first with the
// entries that were there after it, in their order.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "measure/tune_history.h"

namespace {

constexpr std::string_view kStamp = "2026-12-13 16:30:00";

bool Same(const HistoryEntry& a, const HistoryEntry& b) {
  return a.area == b.area && a.message == b.message && a.time == b.time;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (ParseTuneHistory(bytes).size() > kHistoryLineLimit) __builtin_trap();
  // Once the program has written the file, each append reads back first, with the entries
  // that were there after it in their order (the oldest may go over the limit).
  const std::string once = WithHistoryLine(bytes, kStamp, L"Fuzz", L"first");
  const std::vector<HistoryEntry> before = ParseTuneHistory(once);
  const std::vector<HistoryEntry> after =
      ParseTuneHistory(WithHistoryLine(once, kStamp, L"Fuzz", L"appended, once"));
  if (before.empty() || before[0].message != L"first") __builtin_trap();
  if (after.empty() || after.size() > kHistoryLineLimit) __builtin_trap();
  if (after[0].time != L"2026-12-13 16:30:00" || after[0].area != L"Fuzz" ||
      after[0].message != L"appended  once") {
    __builtin_trap();
  }
  if (after.size() - 1 > before.size() ||
      !std::equal(after.begin() + 1, after.end(), before.begin(), Same)) {
    __builtin_trap();
  }
  return 0;
}
