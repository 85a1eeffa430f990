#include "update/startup_shortcuts.h"

#include "app/output.h"
#include "platform/files.h"
#include "platform/shell.h"
#include "platform/system.h"

namespace update {

void RetargetStartupShortcuts(const std::wstring& startup,
                              const std::function<bool(const std::wstring&)>& is_older) {
  auto& sys = platform::Sys();
  for (const std::wstring& folder : sys.shell.StartupFolders()) {
    for (const std::wstring& name : sys.files.List(folder, L"*.lnk")) {
      const std::wstring link = folder + L"\\" + name;
      const auto target = sys.shell.LinkTarget(link);
      if (!target || !is_older(*target)) continue;
      if (sys.shell.RetargetLink(link, startup).ok())
        AppendLog(L"A startup shortcut now launches " + startup + L".");
    }
  }
}

}  // namespace update
