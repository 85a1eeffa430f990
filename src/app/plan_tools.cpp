#include "app/plan_tools.h"

#include <optional>
#include <sstream>
#include <vector>

#include "platform/power.h"
#include "platform/services.h"
#include "support/guid_parse.h"
#include "support/text_match.h"

namespace {

constexpr std::uint32_t kToolFailed = 1;

std::vector<std::wstring> Words(const std::wstring& text) {
  std::wistringstream stream(text);
  std::vector<std::wstring> words;
  for (std::wstring word; stream >> word;) words.push_back(word);
  return words;
}

// The word after `name`, when there is one.
std::optional<std::wstring> After(const std::vector<std::wstring>& words, const wchar_t* name) {
  for (std::size_t i = 0; i + 1 < words.size(); ++i) {
    if (support::LowerCase(words[i]) == name) return words[i + 1];
  }
  return std::nullopt;
}

bool SchemeExists(platform::RecordingView& view, const support::Guid& scheme) {
  for (const support::Guid& listed : view.power().EnumerateSchemes().schemes) {
    if (listed == scheme) return true;
  }
  return false;
}

platform::ToolEffect Powercfg(const std::vector<std::wstring>& words,
                              platform::RecordingView& view) {
  // Re-applying the plan in use, or showing a setting in Power Options, changes no value.
  const auto active = After(words, L"/setactive");
  if (active && support::LowerCase(*active) == L"scheme_current") return {false, true, 0};
  if (After(words, L"/attributes")) return {false, true, 0};
  if (active) {
    const auto scheme = support::ParseGuid(*active);
    // As powercfg: a plan the machine lacks cannot be made active.
    if (!scheme || !SchemeExists(view, *scheme)) return {false, true, kToolFailed};
    (void)view.power().SetActiveScheme(*scheme);
    return {false, true, 0};
  }
  // "/duplicatescheme SOURCE [DESTINATION]": the copy has the destination's GUID.
  for (std::size_t i = 0; i + 1 < words.size(); ++i) {
    if (support::LowerCase(words[i]) != L"/duplicatescheme") continue;
    const std::wstring& copy = i + 2 < words.size() ? words[i + 2] : words[i + 1];
    if (const auto scheme = support::ParseGuid(copy)) view.AddPowerScheme(*scheme);
  }
  return {};
}

// Windows' memory manager cmdlets work through SysMain: with it disabled they fail.
bool SysMainDisabled(platform::RecordingView& view) {
  auto& services = view.services();
  auto manager = services.OpenManager(platform::manager_access::kConnect);
  if (!manager) return false;
  auto service = services.Open(**manager, L"SysMain", platform::service_access::kQueryConfig);
  if (!service) return false;
  const auto config = services.QueryConfig(**service);
  return config && config->start_type == platform::ServiceStartType::kDisabled;
}

}  // namespace

platform::ToolEffect PlannedToolEffect(const std::wstring& command_line,
                                       platform::RecordingView& view) {
  const std::wstring lower = support::LowerCase(command_line);
  // The memory manager's state and the pagefile setting are asked, never changed, here.
  if (lower.find(L"get-mmagent") != std::wstring::npos &&
      lower.find(L"-mmagent -memorycompression") == std::wstring::npos) {
    return {true, false, 0};
  }
  if (lower.find(L"-mmagent") != std::wstring::npos && SysMainDisabled(view)) {
    return {false, true, kToolFailed};
  }
  if (lower.find(L"wmic.exe") != std::wstring::npos && lower.find(L" get ") != std::wstring::npos) {
    return {true, false, 0};
  }
  if (lower.find(L"powercfg.exe") != std::wstring::npos) return Powercfg(Words(command_line), view);
  return {};
}
