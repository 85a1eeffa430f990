// The OC scanner's status log is another program's file: any bytes give a verdict of -1, 0
// or 1 and a progress that is -1 or a finite fraction of a "Scanning point X of Y" line.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "afterburner/scan_log.h"
#include "support/utf.h"

namespace {

void Check(const std::wstring& log) {
  const int status = ScanStatus(log);
  if (status < -1 || status > 1) __builtin_trap();
  const double progress = ScanProgress(log);
  if (progress != -1 && !(std::isfinite(progress) && progress >= 0)) __builtin_trap();
  // A progress line is a running scan.
  if (progress != -1 && !HasRunningMarker(log)) __builtin_trap();
  (void)HasConnectedMarker(log);
  (void)HasFailedToStartMarker(log);
  (void)HasExportedMarker(log);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  Check(support::FromUtf8(bytes));
  // The same bytes read as one unit per byte, as a log in a single-byte code page reads.
  Check(std::wstring(bytes.begin(), bytes.end()));
  return 0;
}
