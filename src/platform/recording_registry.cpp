#include "platform/recording_registry.h"

#include "platform/recording_view.h"
#include "support/text_match.h"

namespace platform {

namespace {

constexpr wchar_t kAbsent[] = L"(absent)";

std::wstring HiveText(Hive hive) { return hive == Hive::kLocalMachine ? L"HKLM" : L"HKCU"; }

std::wstring KeyText(Hive hive, const std::wstring& key) {
  return support::LowerCase(HiveText(hive) + L"\\" + key + L"\\");
}

std::wstring Joined(const std::vector<std::wstring>& strings) {
  std::wstring text;
  for (const std::wstring& s : strings) text += (text.empty() ? L"" : L"; ") + s;
  return text;
}

support::PortError NotFound(const RegPath& path) {
  return support::Fail(support::ErrorCode::kNotFound, path.value, 2);
}

support::PortError WrongType(const RegPath& path) {
  return support::Fail(support::ErrorCode::kWrongType, path.value, 13);
}

// A recorded value read as type T: absent, or of another type.
template <typename T, typename Stored>
support::Result<T> ReadRecorded(const std::optional<Stored>& recorded, const RegPath& path) {
  if (!recorded) return NotFound(path);
  if (const T* value = std::get_if<T>(&*recorded)) return *value;
  return WrongType(path);
}

}  // namespace

std::wstring RegPathText(Hive hive, const std::wstring& key, const std::wstring& value) {
  return HiveText(hive) + L"\\" + key + L"\\" + value;
}

const RecordingRegistry::Recorded* RecordingRegistry::Find(const RegPath& path) const {
  const auto it = values_.find(support::LowerCase(RegPathText(path.hive, path.key, path.value)));
  return it == values_.end() ? nullptr : &it->second;
}

bool RecordingRegistry::InDeletedTree(const RegPath& path) const {
  const std::wstring key = KeyText(path.hive, path.key);
  for (const std::wstring& tree : deleted_trees_) {
    if (key.rfind(tree, 0) == 0) return true;
  }
  return false;
}

std::wstring RecordingRegistry::Shown(const RegPath& path) {
  const auto dword = ReadDword(path);
  if (dword) return std::to_wstring(*dword);
  if (const auto text = ReadString(path)) return *text;
  if (const auto strings = ReadMultiString(path)) return Joined(*strings);
  return dword.error().code == support::ErrorCode::kNotFound ? kAbsent : L"(other type)";
}

void RecordingRegistry::Put(const RegPath& path, Recorded value, const std::wstring& after) {
  std::wstring before = Shown(path);
  values_[support::LowerCase(RegPathText(path.hive, path.key, path.value))] = std::move(value);
  view_.Record({RegPathText(path.hive, path.key, path.value), std::move(before), after});
}

support::Result<std::uint32_t> RecordingRegistry::ReadDword(const RegPath& path) {
  if (const Recorded* recorded = Find(path)) return ReadRecorded<std::uint32_t>(*recorded, path);
  if (InDeletedTree(path)) return NotFound(path);
  return machine_.ReadDword(path);
}

support::Status RecordingRegistry::WriteDword(const RegPath& path, std::uint32_t data) {
  Put(path, Stored(data), std::to_wstring(data));
  return {};
}

support::Result<std::wstring> RecordingRegistry::ReadString(const RegPath& path) {
  if (const Recorded* recorded = Find(path)) return ReadRecorded<std::wstring>(*recorded, path);
  if (InDeletedTree(path)) return NotFound(path);
  return machine_.ReadString(path);
}

support::Status RecordingRegistry::WriteString(const RegPath& path, const std::wstring& data) {
  Put(path, Stored(data), data);
  return {};
}

support::Result<std::vector<std::wstring>> RecordingRegistry::ReadMultiString(const RegPath& path) {
  if (const Recorded* recorded = Find(path)) {
    return ReadRecorded<std::vector<std::wstring>>(*recorded, path);
  }
  if (InDeletedTree(path)) return NotFound(path);
  return machine_.ReadMultiString(path);
}

support::Status RecordingRegistry::WriteMultiString(const RegPath& path,
                                                    const std::vector<std::wstring>& data) {
  Put(path, Stored(data), Joined(data));
  return {};
}

support::Status RecordingRegistry::DeleteValue(const RegPath& path) {
  if (Shown(path) == kAbsent) return NotFound(path);
  Put(path, std::nullopt, kAbsent);
  return {};
}

support::Status RecordingRegistry::DeleteTree(Hive hive, const std::wstring& key) {
  if (!KeyExists(hive, key)) return NotFound({hive, key, L""});
  const std::wstring prefix = KeyText(hive, key);
  for (auto it = values_.begin(); it != values_.end();) {
    it = it->first.rfind(prefix, 0) == 0 ? values_.erase(it) : std::next(it);
  }
  deleted_trees_.push_back(prefix);
  view_.Record({HiveText(hive) + L"\\" + key, L"(key)", kAbsent});
  return {};
}

bool RecordingRegistry::KeyExists(Hive hive, const std::wstring& key) {
  const std::wstring prefix = KeyText(hive, key);
  for (const auto& [path, value] : values_) {
    if (value && path.rfind(prefix, 0) == 0) return true;
  }
  if (InDeletedTree({hive, key, L""})) return false;
  return machine_.KeyExists(hive, key);
}

support::Result<std::vector<std::wstring>> RecordingRegistry::ListSubkeys(Hive hive,
                                                                          const std::wstring& key) {
  if (InDeletedTree({hive, key, L""})) return NotFound({hive, key, L""});
  return machine_.ListSubkeys(hive, key);
}

support::Result<std::uint64_t> RecordingRegistry::ReadQword(const RegPath& path) {
  if (const Recorded* recorded = Find(path)) {
    if (!*recorded) return NotFound(path);
    return WrongType(path);
  }
  if (InDeletedTree(path)) return NotFound(path);
  return machine_.ReadQword(path);
}

}  // namespace platform
