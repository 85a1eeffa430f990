// The registry as a RecordingView shows it: recorded values over the machine's.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/registry.h"

namespace platform {

class RecordingView;

class RecordingRegistry final : public Registry {
 public:
  RecordingRegistry(Registry& machine, RecordingView& view) : machine_(machine), view_(view) {}

  support::Result<std::uint32_t> ReadDword(const RegPath& path) override;
  support::Status WriteDword(const RegPath& path, std::uint32_t data) override;
  support::Result<std::wstring> ReadString(const RegPath& path) override;
  support::Status WriteString(const RegPath& path, const std::wstring& data) override;
  support::Result<std::vector<std::wstring>> ReadMultiString(const RegPath& path) override;
  support::Status WriteMultiString(const RegPath& path,
                                   const std::vector<std::wstring>& data) override;
  support::Status DeleteValue(const RegPath& path) override;
  support::Status DeleteTree(Hive hive, const std::wstring& key) override;
  bool KeyExists(Hive hive, const std::wstring& key) override;
  support::Result<std::vector<std::wstring>> ListSubkeys(Hive hive,
                                                         const std::wstring& key) override;
  support::Result<std::uint64_t> ReadQword(const RegPath& path) override;

 private:
  using Stored = std::variant<std::uint32_t, std::wstring, std::vector<std::wstring>>;
  // nullopt: deleted through the view.
  using Recorded = std::optional<Stored>;

  const Recorded* Find(const RegPath& path) const;
  bool InDeletedTree(const RegPath& path) const;
  // The value as the view shows it, for the log.
  std::wstring Shown(const RegPath& path);
  void Put(const RegPath& path, Recorded value, const std::wstring& after);

  Registry& machine_;
  RecordingView& view_;
  std::map<std::wstring, Recorded> values_;  // by lower-case path text
  std::vector<std::wstring> deleted_trees_;  // lower-case "HIVE\key\" prefixes
};

}  // namespace platform
