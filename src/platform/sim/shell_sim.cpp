#include "platform/sim/shell_sim.h"

#include "support/utf.h"

namespace platform {
namespace {

constexpr char kShortcutMark[] = "[link]";

}  // namespace

std::string SimShell::ShortcutBytes(const std::wstring& target) {
  return kShortcutMark + support::ToUtf8(target);
}

std::vector<std::wstring> SimShell::StartupFolders() { return {kUserStartup, kCommonStartup}; }

support::Result<std::wstring> SimShell::LinkTarget(const std::wstring& link) {
  auto bytes = files_.ReadAll(link);
  if (!bytes) return bytes.error();
  // IPersistFile::Load refuses what is no shell link.
  if (!bytes->starts_with(kShortcutMark)) {
    return support::Fail(support::ErrorCode::kFailed, L"IPersistFile::Load " + link, 0x80004005);
  }
  return support::FromUtf8(bytes->substr(sizeof(kShortcutMark) - 1));
}

support::Status SimShell::RetargetLink(const std::wstring& link, const std::wstring& target) {
  if (auto current = LinkTarget(link); !current) return current.error();
  return files_.WriteNew(link, ShortcutBytes(target));
}

bool SimShell::RunElevated(const std::wstring& exe_path, const std::wstring& parameters) {
  std::lock_guard lock(mutex_);
  elevated_runs_.push_back({exe_path, parameters});
  return accept_;
}

support::Result<std::uint32_t> SimShell::RunElevatedAndWait(const std::wstring& exe_path,
                                                            const std::wstring& parameters) {
  {
    std::lock_guard lock(mutex_);
    elevated_runs_.push_back({exe_path, parameters, true});
    if (!accept_) {
      return support::Fail(support::ErrorCode::kAccessDenied, L"ShellExecuteExW runas", 1223);
    }
  }
  const auto end = processes_.RunProcess(exe_path, L"\"" + exe_path + L"\" " + parameters, L"",
                                         SimProcesses::kForever, false, false);
  if (!end) return end.error();
  return end->exit_code;
}

void SimShell::ShowMessage(const std::wstring& caption, const std::wstring& text,
                           MessageIcon icon) {
  std::lock_guard lock(mutex_);
  messages_.push_back({caption, text, icon});
}

void SimShell::SetElevationAccepted(bool accepted) {
  std::lock_guard lock(mutex_);
  accept_ = accepted;
}

std::vector<SimShell::ElevatedRun> SimShell::elevated_runs() {
  std::lock_guard lock(mutex_);
  return elevated_runs_;
}

std::vector<SimShell::Message> SimShell::messages() {
  std::lock_guard lock(mutex_);
  return messages_;
}

}  // namespace platform
