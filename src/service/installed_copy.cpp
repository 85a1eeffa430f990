#include "service/installed_copy.h"

#include "app/output.h"
#include "platform/system.h"
#include "service/replace_file.h"

std::optional<platform::FileIdentity> IdentityOf(const std::wstring& path) {
  if (path.empty()) return std::nullopt;
  auto identity = platform::Sys().files.Identity(path);
  if (!identity) return std::nullopt;
  return *identity;
}

bool IsInstalledCopy(const std::wstring& path) {
  const auto installed = IdentityOf(InstalledExePath());
  return installed && IdentityOf(path) == installed;
}

bool RunsFromInstalledCopy() {
  const auto installed = IdentityOf(InstalledExePath());
  const auto image = platform::Sys().files.RunningImageIdentity();
  return installed && image && *image == *installed;
}

std::wstring InstallRunningImage() {
  auto& files = platform::Sys().files;
  (void)files.CreateDirectory(InstallFolder());
  return ReplaceExecutable(
             InstalledExePath(),
             [&](const std::wstring& fresh) { return files.CopyRunningExecutable(fresh); })
      .error;
}
