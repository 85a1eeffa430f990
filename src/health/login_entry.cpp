#include "health/login_entry.h"

#include "app/output.h"
#include "app/task_user.h"
#include "app/task_xml.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/system.h"
#include "platform/task_scheduler.h"

namespace {

const platform::RegPath kRunEntry{platform::Hive::kCurrentUser,
                                  L"Software\\Microsoft\\Windows\\CurrentVersion\\Run",
                                  L"Veltrane"};

}  // namespace

std::wstring PreferredExecutablePath() {
  const std::wstring installed = InstalledExePath();
  return platform::Sys().files.ReadFileVersion(installed) ? installed : std::wstring();
}

std::wstring LoginTaskName(const std::wstring& user) {
  // A task name holds no backslash; the account's own name tells users apart.
  return L"Veltrane Logon " + user.substr(user.find_last_of(L'\\') + 1);
}

void UpdateLoginEntry(bool enabled) {
  auto& sys = platform::Sys();
  (void)sys.registry.DeleteValue(kRunEntry);
  const std::wstring user = LogonTaskUser();
  if (user.empty()) {
    AppendLog(L"No signed-in user could be read; the sign-in task was left as it was.");
    return;
  }
  const std::wstring name = LoginTaskName(user);
  if (!enabled) {
    (void)sys.task_scheduler.Delete(name);
    return;
  }
  const std::wstring path = PreferredExecutablePath();
  if (path.empty()) {
    AppendLog(L"Start with Windows needs the installed copy at " + InstalledExePath() +
              L"; no sign-in task was made.");
    return;
  }
  (void)RegisterTask(
      name,
      TaskXml({L"Veltrane starts in the notification area at sign-in.", user, path, L"--tray"}),
      platform::TaskRunAs::kLoggedOnUser);
}
