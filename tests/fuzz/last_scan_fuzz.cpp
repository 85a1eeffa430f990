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

namespace {

// The checks walk every cell of the lattice, within its bounds: left uninstrumented, they
// cost no callback and no shadow check per cell, and teach the fuzzer nothing it could use.
__attribute__((no_sanitize("address", "coverage"))) bool Consistent(
    const gui::ChartSnapshot& picture, std::uint32_t rows) {
  std::uint64_t all = 0;
  for (const gui::LatticeCell& cell : picture.cells) {
    if (cell.late > cell.all || cell.backToBack + cell.afterIdle != cell.all) return false;
    all += cell.all;
  }
  if (rows == 0 && (all != 0 || picture.totals.sampleCount != 0)) return false;
  if (all > picture.totals.sampleCount) return false;
  for (const gui::StatTexels& column : picture.stats) {
    for (const float v : column.levels) {
      if (!std::isfinite(v)) return false;
    }
    for (const float v : column.score) {
      if (!std::isfinite(v)) return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto picture = std::make_unique<gui::ChartSnapshot>();
  static const auto again = std::make_unique<gui::ChartSnapshot>();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::uint32_t rows = gui::ReplayRunRows(text, *picture);
  if (rows > gui::kMaxLastScanRows || !Consistent(*picture, rows)) __builtin_trap();
  // The same text replays to the same picture.
  if (gui::ReplayRunRows(text, *again) != rows ||
      std::memcmp(picture->cells.data(), again->cells.data(), sizeof picture->cells) != 0) {
    __builtin_trap();
  }
  return 0;
}
