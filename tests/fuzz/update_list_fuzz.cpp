// The update list arrives from whoever controls the network and goes through the JSON
// reader into a release to download: whatever it offers must be newer than this copy, on
// the download host, with a well-formed checksum and a bounded size and notes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "update/product_version.h"
#include "update/update_address.h"
#include "update/update_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const update::UpdateEndpoints kHosts{L"updates.test", L"files.updates.test"};
  static const update::ProductVersion kCurrent{2, 10, 1, 0};
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  const update::UpdateListVerdict verdict = update::ReadUpdateList(body, kCurrent, kHosts);
  if (!verdict.update) return 0;
  const update::AppUpdate& found = *verdict.update;
  if (!verdict.error.empty()) __builtin_trap();
  const auto version = update::ParseProductVersion(found.version);
  if (!version || !(*version > kCurrent)) __builtin_trap();
  if (found.sha256.size() != 64 ||
      !std::all_of(found.sha256.begin(), found.sha256.end(), [](wchar_t c) {
        return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f');
      })) {
    __builtin_trap();
  }
  if (found.notes.size() > 2000 || found.size > update::kMaxReleaseBytes) __builtin_trap();
  if (!update::CheckDownloadAddress(kHosts, found.url).empty()) __builtin_trap();
  return 0;
}
