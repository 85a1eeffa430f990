// A downloaded executable is checked before anything runs or replaces it: the update reads
// its DOS and PE headers and its version, a driver or tool package its first bytes while
// it is held. Any bytes are judged without a crash or a read past the file, and only a
// 64-bit image of exactly the promised version passes (the caller deletes a refused one).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "driver/held_check.h"
#include "platform/sim/sim_machine.h"
#include "update/release_file.h"

namespace {

constexpr wchar_t kPath[] = L"C:\\ProgramData\\Veltrane\\update-1\\Veltrane-update.exe";

std::uint32_t Little(std::string_view bytes, std::size_t at, std::size_t count) {
  std::uint32_t value = 0;
  for (std::size_t i = count; i-- > 0;)
    value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// The header rules worked out independently of the checker: "MZ", a PE signature where
// byte 60 points, and the x64 machine after it.
bool IsX64Image(std::string_view bytes) {
  if (bytes.size() < 64 || bytes.substr(0, 2) != "MZ") return false;
  const std::uint64_t at = Little(bytes, 60, 4);
  return at + 6 <= bytes.size() && bytes.substr(at, 4) == std::string_view("PE\0\0", 4) &&
         Little(bytes, at + 4, 2) == 0x8664;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static platform::SimMachine machine;
  static platform::ScopedSystem scoped(machine.system());
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  machine.files.Seed(kPath, bytes);
  const std::wstring refusal = update::CheckReleaseFile(machine.files, kPath, L"2.10.2");
  if (refusal.empty() && !IsX64Image(bytes)) __builtin_trap();
  const bool held = HoldChecked(kPath, "MZ", L"") != nullptr;
  if (held != bytes.starts_with("MZ")) __builtin_trap();
  return 0;
}
