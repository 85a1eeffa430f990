// RecordingView: a System that reads through to another one and keeps every write to
// itself. A write is logged with the value it would replace, and later reads through the
// view see it, so code run against the view behaves as it would on the machine while the
// machine stays as it is.
//
// Tool runs cannot be read through: the owner says which command lines only read (they
// run) and what the others would change (`ToolEffect`); an unknown tool is logged and
// answers success. Nothing reaches the console, and appends to `log_file` are dropped:
// what the code says it did was not done.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/system.h"
#include "support/guid.h"

namespace platform {

struct RecordedWrite {
  std::wstring setting;  // what is written, as the user reads it
  std::wstring before;   // as read through the view just before the write
  std::wstring after;
};

class RecordingView;

// What a tool run would do: run it (it only reads), or log it and answer `exit_code`
// after applying its effect to the view.
struct ToolEffect {
  bool read_only = false;
  bool changes_nothing = false;  // neither run nor logged
  std::uint32_t exit_code = 0;
};
using ToolInterpreter =
    std::function<ToolEffect(const std::wstring& command_line, RecordingView& view)>;

class RecordingView {
 public:
  RecordingView(System& machine, std::wstring log_file, ToolInterpreter tools);
  ~RecordingView();
  RecordingView(const RecordingView&) = delete;
  RecordingView& operator=(const RecordingView&) = delete;

  System& system() { return *system_; }
  const std::vector<RecordedWrite>& writes() const { return writes_; }
  void Record(RecordedWrite write) { writes_.push_back(std::move(write)); }

  // The view's ports, for a tool interpreter that applies what a tool would change.
  Registry& registry();
  Power& power();
  Services& services();
  // A plan a tool would add (a duplicated scheme).
  void AddPowerScheme(const support::Guid& scheme);

 private:
  struct Ports;
  std::unique_ptr<Ports> ports_;
  std::unique_ptr<System> system_;
  std::vector<RecordedWrite> writes_;
};

// "HKLM\key\value" / "HKCU\key\value".
std::wstring RegPathText(Hive hive, const std::wstring& key, const std::wstring& value);

}  // namespace platform
