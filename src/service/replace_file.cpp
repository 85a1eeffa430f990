#include "service/replace_file.h"

#include "app/output.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/system.h"

namespace {

constexpr int kDeleteTries = 21;  // 20 waits of 50 ms: a little over a second
constexpr std::uint32_t kDeleteWaitMs = 50;
constexpr std::uint32_t kSharingViolation = 32;
constexpr std::uint32_t kAccessDenied = 5;
constexpr int kOldNames = 100;

// Another program still has the file open, or it is an image that is still running.
bool IsHeldElsewhere(const support::PortError& error) {
  return error.code == support::ErrorCode::kAccessDenied ||
         error.win32_error == kSharingViolation || error.win32_error == kAccessDenied;
}

std::wstring FileName(const std::wstring& path) {
  return path.substr(path.find_last_of(L'\\') + 1);
}

std::wstring FolderOf(const std::wstring& path) { return path.substr(0, path.find_last_of(L'\\')); }

// "<target>.old", or "<target>.<n>.old" when earlier ones are still there.
std::wstring FreshOldPath(const std::wstring& target) {
  auto& files = platform::Sys().files;
  std::wstring old = target + L".old";
  for (int n = 2; n <= kOldNames && files.Exists(old); ++n)
    old = Format(L"%ls.%d.old", target.c_str(), n);
  return old;
}

std::wstring ErrorOf(const wchar_t* pattern, const std::wstring& path,
                     const support::Status& status) {
  return Format(pattern, path.c_str(), static_cast<unsigned long>(status.error().win32_error));
}

void DeleteOne(const std::wstring& path) {
  auto& sys = platform::Sys();
  for (int attempt = 1;; ++attempt) {
    const support::Status deleted = sys.files.Delete(path);
    if (deleted.ok()) return;
    if (!IsHeldElsewhere(deleted.error()) || attempt == kDeleteTries) break;
    sys.clock.Sleep(kDeleteWaitMs);
  }
  (void)sys.files.DeleteAtReboot(path);
}

}  // namespace

Replacement ReplaceExecutable(
    const std::wstring& target,
    const std::function<support::Status(const std::wstring&)>& write_new) {
  auto& files = platform::Sys().files;
  const std::wstring fresh = target + L".new";
  // A ".new" of an attempt that did not finish; one that cannot go makes the write fail.
  if (files.Exists(fresh)) (void)files.Delete(fresh);
  if (const support::Status written = write_new(fresh); !written.ok()) {
    (void)files.Delete(fresh);
    return {ErrorOf(L"Could not replace %ls (error %lu).", target, written), {}};
  }
  std::wstring old;
  if (files.Exists(target)) {
    old = FreshOldPath(target);
    if (const support::Status aside = files.MoveReplace(target, old); !aside.ok()) {
      (void)files.Delete(fresh);
      return {Format(L"Could not move the current executable aside (error %lu).",
                     static_cast<unsigned long>(aside.error().win32_error)),
              {}};
    }
  }
  const support::Status placed = files.MoveReplace(fresh, target);
  if (placed.ok()) return {L"", old};
  std::wstring error = ErrorOf(L"Could not replace %ls (error %lu).", target, placed);
  (void)files.Delete(fresh);
  if (old.empty()) return {error, {}};
  const std::wstring restored = RestoreOld(target, old);
  if (restored.empty()) return {error, {}};
  return {error + L" " + restored, old};
}

std::wstring RestoreOld(const std::wstring& target, const std::wstring& old_path) {
  const support::Status back = platform::Sys().files.MoveReplace(old_path, target);
  if (back.ok()) return L"";
  return Format(L"The previous copy could not be put back (error %lu); it is kept as %ls.",
                static_cast<unsigned long>(back.error().win32_error), old_path.c_str());
}

void DeleteLeftovers(const std::wstring& target) {
  auto& files = platform::Sys().files;
  if (!files.ReadFileVersion(target)) return;
  const std::wstring folder = FolderOf(target);
  for (const std::wstring& name : files.List(folder, FileName(target) + L".*old")) {
    DeleteOne(folder + L"\\" + name);
  }
}
