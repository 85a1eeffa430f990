// SimFiles: which file a path reaches, and the running image that a rename cannot take
// away from the process that runs it.
#include <sys/stat.h>

#include <fstream>
#include <system_error>

#include "platform/sim/files_sim.h"
#include "support/utf.h"

namespace platform {
namespace fs = std::filesystem;
using support::ErrorCode;
using support::Fail;

namespace {

support::Result<FileIdentity> IdentityOfHost(const fs::path& host, const std::wstring& path) {
  struct stat info {};
  // stat follows links, as opening a path does on Windows.
  if (::stat(host.c_str(), &info) != 0) return Fail(ErrorCode::kNotFound, path, 2);
  return FileIdentity{static_cast<std::uint32_t>(info.st_dev),
                      static_cast<std::uint64_t>(info.st_ino)};
}

}  // namespace

std::optional<fs::path> SimFiles::RunningImageHost() const {
  if (!image_moved_to_.empty()) return image_moved_to_;
  const std::wstring path = running_image_ ? running_image_() : std::wstring();
  const auto r = ResolveExisting(path);
  if (!r) return std::nullopt;
  return r->host;
}

support::Result<FileIdentity> SimFiles::Identity(const std::wstring& path) {
  std::lock_guard lock(mutex_);
  if (auto fault = faults_.Take(FileOp::kRead, path)) return *fault;
  const auto r = ResolveExisting(path);
  if (!r) return r.error();
  return IdentityOfHost(r->host, path);
}

support::Result<FileIdentity> SimFiles::RunningImageIdentity() {
  std::lock_guard lock(mutex_);
  const std::optional<fs::path> image = RunningImageHost();
  if (!image) return Fail(ErrorCode::kNotFound, L"the running image", 2);
  return IdentityOfHost(*image, L"the running image");
}

void SimFiles::SwapRunningImage(std::string_view planted) {
  std::wstring path;
  {
    std::lock_guard lock(mutex_);
    const std::optional<fs::path> image = RunningImageHost();
    if (!image || !image_moved_to_.empty()) std::abort();
    path = running_image_();
    // Outside every drive of the sandbox: no path the program uses reaches it any more.
    image_moved_to_ = root_ / "renamed-image";
    fs::rename(*image, image_moved_to_);
  }
  Seed(path, planted);
}

}  // namespace platform
