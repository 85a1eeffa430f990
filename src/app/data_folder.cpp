#include "app/data_folder.h"

#include <atomic>
#include <cstdint>
#include <cwctype>
#include <optional>
#include <utility>
#include <vector>

#include "app/env_value.h"
#include "app/output.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/system.h"
#include "support/text_match.h"

namespace {

constexpr int kFreshNameTries = 16;

// One level that only administrators may change: made protected when missing, otherwise
// checked and, when it falls short, re-secured. `what` names it in the sentences.
std::wstring PrepareLevel(const std::wstring& folder, const wchar_t* what, bool elevated) {
  auto& files = platform::Sys().files;
  // Step 1: a missing folder is made only by an elevated process, protected from the
  // start, so it never inherits ProgramData's right for every user to add files.
  auto trust = files.QueryFolderTrust(folder);
  if (!trust && trust.error().code == support::ErrorCode::kNotFound) {
    if (!elevated) {
      return Format(L"%ls %ls does not exist yet; it is made by an elevated run.", what,
                    folder.c_str());
    }
    const support::Status made = files.CreateProtectedDirectory(folder);
    if (made) return {};
    if (made.error().code != support::ErrorCode::kAlreadyExists) {
      return Format(L"Could not create %ls %ls (error %u).", what, folder.c_str(),
                    made.error().win32_error);
    }
    trust = files.QueryFolderTrust(folder);
  }
  if (!trust) {
    return Format(L"Could not check %ls %ls (error %u).", what, folder.c_str(),
                  trust.error().win32_error);
  }
  // Step 2: a user's own process reads and writes with the user's own rights.
  if (!elevated) return {};
  // Step 3: a link would send SYSTEM's writes wherever its maker pointed it.
  if (trust->reparse_point) {
    return Format(
        L"%ls %ls is a link to another place and is left alone. Delete it and run "
        L"Veltrane again.",
        what, folder.c_str());
  }
  if (trust->Trusted()) return {};
  // Step 4: another owner, or a list that lets others add or change files (a folder made
  // by an earlier build inherited ProgramData's), keeps their power until it is re-secured
  // together with everything they put inside.
  const wchar_t* why =
      trust->trusted_owner ? L"lets other users change what is in it" : L"belongs to another user";
  std::uint32_t error = 0;
  if (const support::Status fixed = files.ProtectDirectory(folder); !fixed) {
    error = fixed.error().win32_error;
  } else if (const auto after = files.QueryFolderTrust(folder); !after) {
    error = after.error().win32_error;
  } else if (!after->Trusted()) {
    error = 5;  // re-secured, yet still not ours: as good as denied
  }
  if (error != 0) {
    return Format(L"%ls %ls %ls and could not be secured (error %u); it is left alone.", what,
                  folder.c_str(), why, error);
  }
  return {};
}

// 16 hex digits that differ from call to call and from process to process.
std::wstring FreshSuffix(int attempt) {
  static std::atomic<std::uint64_t> calls{0};
  auto& clock = platform::Sys().clock;
  std::uint64_t mixed =
      clock.UtcFileTime() ^ (static_cast<std::uint64_t>(clock.PerformanceCounter()) << 17) ^
      (calls.fetch_add(1) * 0x9E3779B97F4A7C15ull) ^ static_cast<std::uint64_t>(attempt);
  mixed ^= mixed >> 31;
  return Format(L"%016llx", static_cast<unsigned long long>(mixed));
}

}  // namespace

std::wstring PrepareDataFolder(const std::wstring& folder) {
  return PrepareLevel(folder, L"The data folder", platform::Sys().environment.IsProcessElevated());
}

std::wstring PrepareProtectedFolder(const std::wstring& folder) {
  const std::wstring root = DataFolder();
  const bool inside =
      folder.size() > root.size() + 1 && folder[root.size()] == L'\\' &&
      support::LowerCase(folder.substr(0, root.size())) == support::LowerCase(root) &&
      folder.find(L"\\..") == std::wstring::npos && folder.back() != L'\\';
  if (!inside && support::LowerCase(folder) != support::LowerCase(root)) {
    return Format(L"The folder %ls is not inside the data folder %ls; nothing is written there.",
                  folder.c_str(), root.c_str());
  }
  if (!platform::Sys().environment.IsProcessElevated()) {
    return Format(L"The folder %ls is made only by an elevated run.", folder.c_str());
  }
  std::wstring refusal = PrepareDataFolder(root);
  // Each level from the data folder down, so no level of another's making is passed.
  for (std::size_t at = root.size(); refusal.empty() && at != std::wstring::npos;) {
    at = folder.find(L'\\', at + 1);
    refusal = PrepareLevel(folder.substr(0, at), L"The folder", true);
  }
  return refusal;
}

RunFolder CreateFreshFolder(const std::wstring& parent, const std::wstring& prefix, bool protect) {
  auto& files = platform::Sys().files;
  support::Status made;
  for (int attempt = 0; attempt < kFreshNameTries; ++attempt) {
    const std::wstring path = parent + L"\\" + prefix + L"-" + FreshSuffix(attempt);
    made = protect ? files.CreateProtectedDirectory(path) : files.CreateDirectory(path);
    if (made) return {path, {}};
    // Only a name someone already holds is worth another try.
    if (made.error().code != support::ErrorCode::kAlreadyExists) break;
  }
  return {{},
          Format(L"Could not create a new folder in %ls (error %u).", parent.c_str(),
                 made.error().win32_error)};
}

RunFolder CreateRunFolder(const std::wstring& prefix) {
  const std::wstring root = DataFolder();
  std::wstring refusal = PrepareProtectedFolder(root);
  if (!refusal.empty()) return {{}, refusal};
  return CreateFreshFolder(root, prefix, true);
}

bool IsPlainLocalPath(const std::wstring& path) {
  if (path.size() < 3 || !std::iswalpha(path[0]) || path[0] > 0x7F || path[1] != L':' ||
      path[2] != L'\\') {
    return false;
  }
  return path.find(L"\\..") == std::wstring::npos &&
         path.find_first_of(L"/\"*?<>|", 2) == std::wstring::npos &&
         path.find(L':', 2) == std::wstring::npos;
}

namespace {

// The levels of a plain local path from its volume root: "D:\\", "D:\\a", "D:\\a\\b".
std::vector<std::wstring> Levels(const std::wstring& path) {
  std::vector<std::wstring> levels{path.substr(0, 3)};
  for (std::size_t sep = path.find(L'\\', 3); sep != std::wstring::npos;
       sep = path.find(L'\\', sep + 1)) {
    levels.push_back(path.substr(0, sep));
  }
  if (path.size() > 3 && path.back() != L'\\') levels.push_back(path);
  return levels;
}

// The index of the first level below the machine folder `path` lies in; 0 when none.
std::size_t FirstLevelBelowMachineFolders(const std::vector<std::wstring>& levels) {
  for (const auto& [known, variable] :
       {std::pair{platform::KnownFolder::kProgramFiles, L"ProgramFiles"},
        std::pair{platform::KnownFolder::kProgramFilesX86, L"ProgramFiles(x86)"},
        std::pair{platform::KnownFolder::kProgramData, L"ProgramData"}}) {
    const std::wstring folder = MachineFolder(known, variable, L"");
    for (std::size_t i = 0; i + 1 < levels.size(); ++i) {
      if (!folder.empty() && support::LowerCase(levels[i]) == support::LowerCase(folder)) {
        return i + 1;
      }
    }
  }
  return 0;
}

}  // namespace

std::wstring UnsafeAlongThePath(const std::wstring& path) {
  if (!IsPlainLocalPath(path)) return L"is not a plain folder on a local drive";
  if (std::wstring unsafe = UnsafeForElevatedUse(path); !unsafe.empty()) return unsafe;
  const std::vector<std::wstring> levels = Levels(path);
  auto& files = platform::Sys().files;
  std::optional<platform::FolderTrust> above;  // the level above, when it was checked here
  for (std::size_t i = FirstLevelBelowMachineFolders(levels); i < levels.size(); ++i) {
    const std::wstring& level = levels[i];
    const auto trust = files.QueryFolderTrust(level);
    if (!trust) {
      return Format(L"lies under %ls, which could not be checked (error %u)", level.c_str(),
                    trust.error().win32_error);
    }
    if (above && above->others_may_delete_children) {
      return Format(L"lies under %ls, whose contents other users may rename or delete",
                    levels[i - 1].c_str());
    }
    above = *trust;
    if (i + 1 == levels.size()) break;  // the path itself passed the full rule above
    if (trust->reparse_point) {
      return Format(L"lies under %ls, which is a link to another place", level.c_str());
    }
    if (!trust->trusted_owner) {
      return Format(L"lies under %ls, which belongs to another user", level.c_str());
    }
    // A volume root cannot be renamed, whatever DELETE says.
    if ((trust->others_may_delete && i > 0) || trust->others_may_repermission) {
      return Format(L"lies under %ls, which other users may rename or delete", level.c_str());
    }
  }
  return {};
}

std::wstring UnsafeToRunElevated(const std::wstring& exe) {
  const std::size_t sep = exe.find_last_of(L'\\');
  const std::wstring folder = sep == std::wstring::npos ? std::wstring() : exe.substr(0, sep);
  for (const std::wstring& path : {folder, exe}) {
    if (const std::wstring unsafe = UnsafeAlongThePath(path); !unsafe.empty()) {
      return Format(L"%ls %ls, so it is not run with administrator rights.", path.c_str(),
                    unsafe.c_str());
    }
  }
  return {};
}

std::wstring UnsafeForElevatedUse(const std::wstring& path) {
  const auto trust = platform::Sys().files.QueryFolderTrust(path);
  if (!trust) {
    return trust.error().code == support::ErrorCode::kNotFound
               ? std::wstring(L"does not exist")
               : Format(L"could not be checked (error %u)", trust.error().win32_error);
  }
  if (trust->reparse_point) return L"is a link to another place";
  if (!trust->trusted_owner) return L"belongs to another user";
  if (trust->others_may_write) return L"lets other users change it";
  return {};
}
