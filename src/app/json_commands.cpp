#include "app/json_commands.h"

#include <utility>
#include <vector>

#include "app/console_dispatch.h"
#include "app/elevated_document.h"
#include "app/elevation.h"
#include "app/json_document.h"
#include "app/json_run.h"
#include "app/machine_report.h"
#include "app/output.h"
#include "app/plan_command.h"
#include "app/run_outcome.h"
#include "app/step_choice.h"
#include "health/health_checks.h"
#include "measure/aggregate.h"
#include "platform/console.h"
#include "platform/system.h"
#include "support/utf.h"
#include "tweaks/cpu_probe.h"
#include "tweaks/gpu_probe.h"

namespace {

using platform::StdStream;

// Standard output is the document's alone: what the command prints, and any question it
// asks, goes to standard error.
class StandardErrorConsole final : public platform::Console {
 public:
  explicit StandardErrorConsole(platform::Console& console) : console_(console) {}
  bool IsConsole(StdStream stream) override { return console_.IsConsole(Moved(stream)); }
  bool IsRedirected(StdStream stream) override { return console_.IsRedirected(Moved(stream)); }
  void Write(StdStream stream, std::wstring_view text) override {
    console_.Write(Moved(stream), text);
  }
  std::optional<std::wstring> ReadLine(std::size_t max_chars) override {
    return console_.ReadLine(max_chars);
  }
  bool AttachToParent() override { return console_.AttachToParent(); }
  bool Allocate() override { return console_.Allocate(); }
  void SetTitle(const std::wstring& title) override { console_.SetTitle(title); }
  void ReopenStreams() override { console_.ReopenStreams(); }
  void SetBreakHandler(std::function<void()> handler) override {
    console_.SetBreakHandler(std::move(handler));
  }

 private:
  static StdStream Moved(StdStream stream) {
    return stream == StdStream::kOut ? StdStream::kErr : stream;
  }
  platform::Console& console_;
};

platform::System WithConsole(platform::System& s, platform::Console& console) {
  return platform::System{s.clock,          console,         s.environment,    s.files,
                          s.hardware,       s.instance_lock, s.kernel_timer,   s.power,
                          s.processes,      s.registry,      s.services,       s.shell,
                          s.system_restore, s.disk_cache,    s.driver_profile, s.network,
                          s.hashing,        s.signature,     s.account,        s.desktop,
                          s.shared_memory,  s.task_scheduler};
}

using TextFields = std::vector<std::pair<const char*, std::wstring>>;

// An array under `key` of one object per item, each holding the text `fields` gives it.
template <typename Item, typename Fields>
void WriteTextObjects(JsonWriter& json, const char* key, const std::vector<Item>& items,
                      Fields fields) {
  json.BeginArray(key);
  for (const Item& item : items) {
    json.BeginObject();
    for (const auto& [name, value] : fields(item)) json.Text(name, value);
    json.EndObject();
  }
  json.EndArray();
}

void WriteChecks(JsonWriter& json, const std::vector<HealthCheck>& checks) {
  WriteTextObjects(json, "checks", checks, [](const HealthCheck& check) {
    return TextFields{{"id", check.id},       {"group", check.group},
                      {"title", check.title}, {"expected", check.expected},
                      {"live", check.live},   {"status", HealthStatusName(check.status)}};
  });
}

void WriteBest(JsonWriter& json, const std::vector<ReportPeriod>& best) {
  json.BeginArray("best");
  for (const ReportPeriod& period : best) {
    json.BeginObject().Whole("units", period.requested).Number("ms", period.requested / 10000.0);
    json.Number("scoreMs", period.scoreMs).EndObject();
  }
  json.EndArray();
}

// The command a document names: the default flow's is "install".
std::wstring DocumentCommand(const Options& options) {
  return options.command.empty() ? std::wstring(L"install") : options.command;
}

std::string DocumentFor(const Options& options, int exitCode) {
  const std::wstring command = DocumentCommand(options);
  if (command == L"health") return HealthDocument(exitCode);
  if (command == L"report") return ReportDocument(exitCode);
  // The elevated copy's own document says what it did; this process only waited for it.
  if (CurrentRunOutcome().ranElevatedCopy) {
    if (auto kept = ElevatedDocument(command, exitCode)) return std::move(*kept);
  }
  return StatusDocument(command.c_str(), exitCode);
}

}  // namespace

std::string PlanDocument(const std::vector<StepPlan>& plans, int exitCode) {
  JsonWriter json;
  BeginJsonDocument(json, L"plan");
  json.BeginArray("steps");
  for (const StepPlan& plan : plans) {
    json.BeginObject().Text("step", plan.step).Text("title", plan.title);
    json.Boolean("planned", plan.note.empty()).Text("note", plan.note);
    WriteTextObjects(json, "rows", plan.rows, [](const PlanRow& row) {
      return TextFields{{"row", row.id},          {"title", row.title},
                        {"setting", row.setting}, {"current", row.current},
                        {"target", row.target},   {"status", PlanStatusText(row.status)}};
    });
    json.BeginObject("counts");
    for (PlanStatus status : {PlanStatus::kChange, PlanStatus::kAlreadySet,
                              PlanStatus::kNotSupported, PlanStatus::kNeedsRestart}) {
      json.Whole(support::ToUtf8(PlanStatusText(status)).c_str(), plan.Count(status));
    }
    json.EndObject().EndObject();
  }
  json.EndArray();
  return EndJsonDocument(json, exitCode);
}

std::string StatusDocument(const wchar_t* command, int exitCode) {
  JsonWriter json;
  BeginJsonDocument(json, command);
  json.BeginObject("steps");
  json.Boolean("ppm", ProbeCpu().ppmApplied).Boolean("gpu", ProbeGpu().gpuApplied);
  json.EndObject();
  WriteBest(json, BestPeriods(LoadAggregateView(DataFolder()).points));
  const std::wstring name = command;
  if (name != L"status") WriteRunResult(json, name == L"install");
  return EndJsonDocument(json, exitCode);
}

std::string HealthDocument(int exitCode) {
  JsonWriter json;
  BeginJsonDocument(json, L"health");
  WriteChecks(json, RunHealthChecks(nullptr));
  return EndJsonDocument(json, exitCode);
}

std::string ReportDocument(int exitCode) {
  ReportFacts facts = GatherReportFacts();
  AddAggregate(facts, LoadAggregateView(DataFolder()));
  JsonWriter json;
  BeginJsonDocument(json, L"report");
  json.Text("windows", facts.windows).Text("cpu", facts.cpu);
  json.Whole("logicalProcessors", facts.logicalProcessors);
  json.BeginArray("gpus");
  for (const std::wstring& gpu : facts.gpus) json.Text(nullptr, gpu);
  json.EndArray();
  json.Whole("aggregateRuns", facts.aggregateRuns);
  WriteBest(json, facts.best);
  WriteChecks(json, RunHealthChecks(nullptr));
  return EndJsonDocument(json, exitCode);
}

int RunJsonCommand(const Options& options, const Arguments& args) {
  platform::System& machine = platform::Sys();
  StandardErrorConsole console(machine.console);
  platform::System quiet = WithConsole(machine, console);
  StepChoice& choice = CurrentStepChoice();
  choice.json = false;
  int code = 0;
  std::string document;
  {
    platform::ScopedSystem scoped(quiet);
    if (options.command == L"plan") {
      document = PlanDocument(PlanSteps(options, choice.stepName), code);
    } else {
      // The run's own feed keeps what the measurement reports for the document.
      RunCapture capture;
      // A copy an unelevated caller started for this command keeps its document for it.
      const bool for_caller = options.elevated && IsProcessElevated();
      if (for_caller) ForgetElevatedDocument();
      code = RunConsoleCommand(options, args);
      document = DocumentFor(options, code);
      if (for_caller) KeepElevatedDocument(document);
    }
  }
  choice.json = true;
  machine.console.Write(StdStream::kOut, support::FromUtf8(document));
  return code;
}
