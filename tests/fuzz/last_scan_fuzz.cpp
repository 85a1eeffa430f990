// Home replays the newest run file of the data folder, which anyone may have written:
// whatever it holds, the replay stays within its row limit, every cell's counts add up,
// and the statistics columns hold finite numbers only.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "gui/chart_data.h"
#include "gui/last_scan.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto picture = std::make_unique<gui::ChartSnapshot>();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::uint32_t rows = gui::ReplayRunRows(text, *picture);
  if (rows > gui::kMaxLastScanRows) __builtin_trap();
  std::uint64_t all = 0;
  for (const gui::LatticeCell& cell : picture->cells) {
    if (cell.late > cell.all || cell.backToBack + cell.afterIdle != cell.all) {
      __builtin_trap();
    }
    all += cell.all;
  }
  if (rows == 0 && (all != 0 || picture->totals.sampleCount != 0)) __builtin_trap();
  if (all > picture->totals.sampleCount) __builtin_trap();
  for (const gui::StatTexels& column : picture->stats) {
    for (const float v : column.levels) {
      if (!std::isfinite(v)) __builtin_trap();
    }
    for (const float v : column.score) {
      if (!std::isfinite(v)) __builtin_trap();
    }
  }
  // The same text replays to the same picture.
  const auto cells = picture->cells;
  if (gui::ReplayRunRows(text, *picture) != rows ||
      std::memcmp(cells.data(), picture->cells.data(), sizeof cells) != 0) {
    __builtin_trap();
  }
  return 0;
}
