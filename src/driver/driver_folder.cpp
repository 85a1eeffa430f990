#include "driver/driver_folder.h"

#include "app/data_folder.h"
#include "app/output.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/system.h"

namespace {

constexpr wchar_t kMonitorKey[] = L"Software\\Veltrane\\Monitor";
constexpr std::size_t kMaxDriverDir = 200;

// The usable DriverDir setting, trailing separators removed; empty when there is none.
std::wstring ChosenDriverDir() {
  const auto chosen = platform::Sys().registry.ReadString(
      {platform::Hive::kCurrentUser, kMonitorKey, L"DriverDir"});
  // A relative folder would follow the current directory, and a UNC or device path would
  // send packages somewhere the user did not pick.
  if (!chosen || chosen->size() > kMaxDriverDir || !IsPlainLocalPath(*chosen)) return {};
  std::wstring dir = *chosen;
  while (dir.size() > 3 && dir.back() == L'\\') dir.pop_back();
  return dir;
}

}  // namespace

std::wstring DefaultDriverFolder() { return DataFolder() + L"\\drivers"; }

std::wstring DriverFolder() {
  const std::wstring chosen = ChosenDriverDir();
  return !chosen.empty() && UnsafeAlongThePath(chosen).empty() ? chosen : DefaultDriverFolder();
}

std::wstring EnsureDriverFolder() {
  // Step 1: the user's folder, when nobody but administrators can put a file in it.
  if (const std::wstring chosen = ChosenDriverDir(); !chosen.empty()) {
    const std::wstring unsafe = UnsafeAlongThePath(chosen);
    if (unsafe.empty()) return chosen;
    PrintInfo(Format(L"The driver folder %ls %ls; the default folder is used instead.",
                     chosen.c_str(), unsafe.c_str()));
  }
  // Step 2: the default one, each level protected.
  const std::wstring folder = DefaultDriverFolder();
  if (const std::wstring refusal = PrepareProtectedFolder(folder); !refusal.empty()) {
    PrintError(refusal);
    return {};
  }
  return folder;
}
