// A downloaded executable is checked before anything runs or replaces it: the update reads
// its DOS and PE headers and its version, a driver or tool package its first bytes while
// it is held. Any bytes are judged without a crash or a read past the file, and only a
// 64-bit image of exactly the promised version passes (the caller deletes a refused one).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "driver/held_check.h"
#include "platform/sim/sim_machine.h"
#include "platform/sim/sim_version.h"
#include "update/release_file.h"

namespace {

using support::Fail;
using support::Result;
using support::Status;

constexpr wchar_t kPath[] = L"C:\\ProgramData\\Veltrane\\update-1\\Veltrane-update.exe";

// The download alone, its bytes in memory: the checks read it as they read it from the
// disk, without a file written and read back per input. It reads as the sim's files do
// (a read past the end is short, the version is the sim's resource); nothing else exists
// and nothing may be changed.
class MemoryImage final : public platform::Files {
 public:
  std::string_view bytes;

  bool Exists(const std::wstring& path) override { return path == kPath; }
  bool IsDirectory(const std::wstring&) override { return false; }
  Result<std::string> ReadAll(const std::wstring& path) override { return ReadBytes(path, 0, -1); }
  Result<std::string> ReadAtMost(const std::wstring& path, std::uint64_t) override {
    return ReadAll(path);
  }
  Result<std::string> ReadBytes(const std::wstring& path, std::uint64_t offset,
                                std::size_t count) override {
    if (path != kPath) return Missing(path);
    return std::string(bytes.substr(std::min<std::uint64_t>(offset, bytes.size()), count));
  }
  Result<std::uint64_t> FileSize(const std::wstring& path) override {
    if (path != kPath) return Missing(path);
    return bytes.size();
  }
  Result<platform::FileVersion> ReadFileVersion(const std::wstring& path) override {
    if (path != kPath) return Missing(path);
    const auto version = platform::sim::VersionIn(bytes);
    if (!version) return Fail(support::ErrorCode::kFailed, path, 1813);
    return *version;
  }
  Result<std::unique_ptr<platform::HeldFile>> OpenHeld(const std::wstring& path) override {
    if (path != kPath) return Missing(path);
    return std::unique_ptr<platform::HeldFile>(std::make_unique<Held>());
  }

  Result<std::uint64_t> LastWriteTime(const std::wstring& p) override { return Denied(p); }
  Status CreateDirectory(const std::wstring& p) override { return Denied(p); }
  Status WriteNew(const std::wstring& p, std::string_view) override { return Denied(p); }
  Status Append(const std::wstring& p, std::string_view) override { return Denied(p); }
  Status MoveReplace(const std::wstring&, const std::wstring& p) override { return Denied(p); }
  Status Copy(const std::wstring&, const std::wstring& p, bool) override { return Denied(p); }
  Status Delete(const std::wstring& p) override { return Denied(p); }
  Status RemoveEmptyDirectory(const std::wstring& p) override { return Denied(p); }
  Status DeleteAtReboot(const std::wstring& p) override { return Denied(p); }
  std::vector<std::wstring> List(const std::wstring&, const std::wstring&) override { return {}; }
  Status CreateProtectedDirectory(const std::wstring& p) override { return Denied(p); }
  Result<platform::FolderTrust> QueryFolderTrust(const std::wstring& p) override {
    return Denied(p);
  }
  Status ProtectDirectory(const std::wstring& p) override { return Denied(p); }
  Status WriteNewFlushed(const std::wstring& p, std::string_view) override { return Denied(p); }
  Status CopyRunningExecutable(const std::wstring& p) override { return Denied(p); }
  Result<std::unique_ptr<platform::FileStream>> CreateStream(const std::wstring& p) override {
    return Denied(p);
  }
  Result<std::unique_ptr<platform::FileStream>> CreateNewStream(const std::wstring& p) override {
    return Denied(p);
  }
  Status CopyHeld(const platform::HeldFile&, const std::wstring& p) override { return Denied(p); }
  Result<platform::FileIdentity> Identity(const std::wstring& p) override { return Denied(p); }
  Result<platform::FileIdentity> RunningImageIdentity() override { return Denied(L""); }
  Result<std::uint64_t> FreeSpace(const std::wstring& p) override { return Denied(p); }
  Result<std::vector<platform::FolderEntry>> ListEntries(const std::wstring& p) override {
    return Denied(p);
  }
  Status DeleteTree(const std::wstring& p) override { return Denied(p); }

 private:
  struct Held final : platform::HeldFile {
    const std::wstring& path() const override { return held; }
    std::wstring held = kPath;
  };
  static support::PortError Missing(const std::wstring& p) {
    return Fail(support::ErrorCode::kNotFound, p, 2);
  }
  static support::PortError Denied(const std::wstring& p) {
    return Fail(support::ErrorCode::kAccessDenied, p, 5);
  }
};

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
  static MemoryImage image;
  static platform::System& s = machine.system();
  static platform::System system{s.clock,          s.console,       s.environment,    image,
                                 s.hardware,       s.instance_lock, s.kernel_timer,   s.power,
                                 s.processes,      s.registry,      s.services,       s.shell,
                                 s.system_restore, s.disk_cache,    s.driver_profile, s.network,
                                 s.hashing,        s.signature,     s.account,        s.desktop,
                                 s.shared_memory,  s.task_scheduler};
  static platform::ScopedSystem scoped(system);
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  image.bytes = bytes;
  const std::wstring refusal = update::CheckReleaseFile(image, kPath, L"2.10.2");
  if (refusal.empty() && !IsX64Image(bytes)) __builtin_trap();
  const bool held = HoldChecked(kPath, "MZ", L"") != nullptr;
  if (held != bytes.starts_with("MZ")) __builtin_trap();
  return 0;
}
