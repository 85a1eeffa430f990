#include "update/apply_update.h"

#include <optional>
#include <vector>

#include "app/data_folder.h"
#include "app/output.h"
#include "driver/package_record.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/system.h"
#include "service/installed_copy.h"
#include "service/replace_file.h"
#include "service/service_control.h"
#include "update/running_copies.h"
#include "update/stopped_services.h"
#include "update/update_check.h"

namespace update {
namespace {

constexpr wchar_t kDownloadName[] = L"Veltrane-update.exe";

class UpdateRun {
 public:
  UpdateRun(const AppUpdate& release, std::wstring& error) : release_(release), error_(error) {}

  int Fail(std::wstring reason) {
    error_ = std::move(reason);
    AppendLog(L"Update failed: " + error_);
    return 1;
  }

  // Steps 7-9: stop the services, replace the installed copy and the running one, start
  // the services again on the new file or put the old files back for them.
  int Replace(const platform::HeldFile& download) {
    auto& sys = platform::Sys();
    const std::wstring installed = InstalledExePath();
    const std::wstring running = sys.environment.ExecutablePath();
    if (!services_.StopRunning()) {
      return Fail(L"The Veltrane service did not stop, so its copy could not be replaced.");
    }
    if ((IsTimerServiceInstalled() || sys.files.Exists(installed)) && !RunsFromInstalledCopy()) {
      const std::optional<ProductVersion> current = ExecutableVersion(installed);
      const std::optional<ProductVersion> offered = ParseProductVersion(release_.version);
      if (current && offered && *current > *offered) {
        AppendLog(L"A newer Veltrane is installed; it was left in place.");
      } else {
        (void)sys.files.CreateDirectory(InstallFolder());
        const std::wstring failed = PutInPlace(installed, download);
        if (!failed.empty()) return Fail(failed + Restore());
      }
    }
    const std::wstring failed = PutInPlace(running, download);
    if (!failed.empty()) {
      const bool installed_too = !replaced_.empty();
      const std::wstring restored = Restore();
      return Fail((installed_too ? L"The installed copy was updated, but this copy could not be "
                                   L"replaced. " +
                                       failed
                                 : failed) +
                  restored);
    }
    if (services_.StoppedAny() && !services_.StartAgain()) {
      return Fail(
          L"The Veltrane service did not start on the new version, so the previous "
          L"copy was put back." +
          Restore());
    }
    AppendLog(L"Updated to " + release_.version + L".");
    return 0;
  }

 private:
  // One replacement with the verified bytes, read through the hold on the download. The
  // copy in place must still hash to the published value, so a file changed between the
  // move and now is never what stays installed.
  std::wstring PutInPlace(const std::wstring& target, const platform::HeldFile& download) {
    const Replacement done = ReplaceExecutable(target, [&](const std::wstring& fresh) {
      return platform::Sys().files.CopyHeld(download, fresh);
    });
    if (!done.error.empty()) return done.error;
    if (HashFile(target) == release_.sha256) {
      replaced_.push_back({target, done.old_path});
      return L"";
    }
    const std::wstring error = L"The copy at " + target + L" did not match the published checksum.";
    if (done.old_path.empty()) return error;
    const std::wstring restored = RestoreOld(target, done.old_path);
    return restored.empty() ? error : error + L" " + restored;
  }

  // Puts back every copy replaced so far and starts again the services that were stopped.
  // Empty when all of that worked; otherwise what is left, for the error line.
  std::wstring Restore() {
    std::wstring left;
    for (const auto& [target, old] : replaced_) {
      if (old.empty()) continue;
      const std::wstring restored = RestoreOld(target, old);
      if (!restored.empty()) left += L" " + restored;
    }
    replaced_.clear();
    const bool had_stopped = services_.StoppedAny();
    if (had_stopped && !services_.StartAgain()) left += L" The Veltrane service did not restart.";
    return left;
  }

  const AppUpdate& release_;
  std::wstring& error_;
  StoppedServices services_;
  std::vector<std::pair<std::wstring, std::wstring>> replaced_;  // target, where its old file is
};

}  // namespace

int ApplyAppUpdate(const UpdateEndpoints& hosts, const AppUpdate& release,
                   const std::function<void(const std::wstring&)>& progress,
                   const std::atomic<bool>& cancel, std::wstring& error) {
  error.clear();
  if (cancel.load()) return 1;
  auto& files = platform::Sys().files;
  UpdateRun run(release, error);
  // A fresh folder only administrators can write in: the user's temporary folder is
  // named by an environment anyone may set, and anything already in it may be a link.
  const RunFolder folder = CreateRunFolder(L"update");
  if (folder.path.empty()) return run.Fail(folder.refusal);
  std::unique_ptr<platform::HeldFile> held = DownloadVerifiedUpdate(
      hosts, release, folder.path + L"\\" + kDownloadName,
      [&](std::uint64_t received, std::uint64_t total) {
        if (!progress) return;
        progress(total == 0
                     ? L"Downloading " + release.version
                     : Format(L"Downloading %ls\u2026  %.0f%%", release.version.c_str(),
                              100.0 * static_cast<double>(received) / static_cast<double>(total)));
      },
      &cancel, error);
  int result = 1;
  if (held && !cancel.load()) {
    if (progress) progress(L"Replacing this copy\u2026");
    if (!ReportDownload(hosts, release.version))
      AppendLog(L"The download counter could not be updated.");
    result = run.Replace(*held);
  } else if (!cancel.load()) {
    (void)run.Fail(error);
  }
  held.reset();
  (void)files.DeleteTree(folder.path);
  return result;
}

}  // namespace update
