// The shortcuts in the Startup folders, the user's and everyone's, that start an older
// copy of the program.
#pragma once

#include <functional>
#include <string>

namespace update {

// Every "*.lnk" in the Startup folders whose target `is_older` accepts is pointed at
// `startup` and saved; each one logs "A startup shortcut now launches <startup>.".
void RetargetStartupShortcuts(const std::wstring& startup,
                              const std::function<bool(const std::wstring&)>& is_older);

}  // namespace update
