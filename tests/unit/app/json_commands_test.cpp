// --json: one document on standard output, read back and compared with documents worked
// out by hand for fixed machines; everything else goes to standard error.
#include "app/json_commands.h"

#include <gtest/gtest.h>

#include "app/parse_options.h"
#include "app/product.h"
#include "app/run_outcome.h"
#include "app/step_choice.h"
#include "support/json_reader.h"
#include "support/utf.h"
#include "unit/tweaks/tweak_fixture.h"

namespace {

using support::JsonValue;

// A tree as one line of text, so that two documents compare whatever their spacing.
std::string Canonical(const JsonValue& value) {
  switch (value.kind) {
    case JsonValue::Kind::kNull:
      return "null";
    case JsonValue::Kind::kBool:
      return value.boolean ? "true" : "false";
    case JsonValue::Kind::kNumber:
      return "#" + value.text;
    case JsonValue::Kind::kString:
      return "\"" + value.text + "\"";
    case JsonValue::Kind::kArray: {
      std::string text = "[";
      for (const JsonValue& item : value.items) text += Canonical(item) + ",";
      return text + "]";
    }
    case JsonValue::Kind::kObject: {
      std::string text = "{";
      for (const auto& member : value.members) {
        text += member.name + ":" + Canonical(member.value) + ",";
      }
      return text + "}";
    }
  }
  return "";
}

std::string Read(const std::string& text) {
  const auto parsed = support::ParseJson(text);
  EXPECT_TRUE(parsed) << text;
  return parsed ? Canonical(*parsed) : std::string();
}

class JsonCommandsTest : public TweakTest {
 protected:
  JsonCommandsTest() {
    machine_.registry.Seed(
        {platform::Hive::kLocalMachine, L"SOFTWARE\\Veltrane", L"DesiredResolution"}, 5070u);
  }
  void TearDown() override { CurrentStepChoice() = StepChoice{}; }
};

TEST_F(JsonCommandsTest, APlanDocumentCarriesEveryRowAndTheCounts) {
  const std::vector<StepPlan> plans = {
      {L"gpu",
       L"GPU Config",
       {{L"HAGS", L"hardware-accelerated GPU scheduling",
         L"HKLM\\SYSTEM\\CurrentControlSet\\Control\\GraphicsDrivers\\HwSchMode", L"1", L"2",
         PlanStatus::kNeedsRestart},
        {L"GAMEMODE", L"Windows Game Mode", L"HKCU\\Software\\Microsoft\\GameBar\\X", L"1", L"1",
         PlanStatus::kAlreadySet}},
       L""},
      {L"timer", L"Timer service", {}, L"not planned"},
  };
  EXPECT_EQ(Read(PlanDocument(plans, 0)), Read(R"({
    "schema": 1, "version": "2.10.1", "command": "plan",
    "timer": {"service": "not installed", "desired": {"units": 5070, "ms": 0.507},
              "held": null, "current": {"units": 156250, "ms": 15.625}},
    "steps": [
      {"step": "gpu", "title": "GPU Config", "planned": true, "note": "",
       "rows": [
         {"row": "HAGS", "title": "hardware-accelerated GPU scheduling",
          "setting": "HKLM\\SYSTEM\\CurrentControlSet\\Control\\GraphicsDrivers\\HwSchMode",
          "current": "1", "target": "2", "status": "needs a restart"},
         {"row": "GAMEMODE", "title": "Windows Game Mode",
          "setting": "HKCU\\Software\\Microsoft\\GameBar\\X",
          "current": "1", "target": "1", "status": "already set"}],
       "counts": {"change": 0, "already set": 1, "not supported here": 0,
                  "needs a restart": 1}},
      {"step": "timer", "title": "Timer service", "planned": false, "note": "not planned",
       "rows": [],
       "counts": {"change": 0, "already set": 0, "not supported here": 0,
                  "needs a restart": 0}}],
    "exitCode": 0})"));
}

TEST_F(JsonCommandsTest, AStatusDocumentNamesTheServiceAndThePeriods) {
  machine_.registry.Seed(
      {platform::Hive::kLocalMachine, L"SOFTWARE\\Veltrane", L"AppliedResolution"}, 5000u);
  EXPECT_EQ(Read(StatusDocument(L"status", 0)), Read(R"({
    "schema": 1, "version": "2.10.1", "command": "status",
    "timer": {"service": "not installed", "desired": {"units": 5070, "ms": 0.507},
              "held": {"units": 5000, "ms": 0.5}, "current": {"units": 156250, "ms": 15.625}},
    "steps": {"ppm": false, "gpu": false},
    "best": [],
    "exitCode": 0})"));
}

// --install --json: the run's fidelity, choice, candidates and verification, how long the
// wakes took, and what was installed.
TEST_F(JsonCommandsTest, AnInstallDocumentCarriesTheRunAndTheInstall) {
  RunOutcome& outcome = CurrentRunOutcome();
  outcome = RunOutcome{};
  outcome.measured = true;
  outcome.fidelity = Fidelity::Low;
  outcome.result.selected = 5100;
  outcome.result.score = 0.0123;
  outcome.result.firstClean = 5030;
  outcome.result.margin = 50;
  gui::CandidateView clean;
  clean.requested = 5100;
  clean.hasData = clean.clean = true;
  clean.score = 0.0123;
  clean.loop = {100, 0.01, 0.012, 0.0003, 0.02, 0, 0.0123};
  clean.idle = {50, 0.02, 0.021, 0.001, 0.03, 2, 0.022};
  gui::CandidateView late = clean;
  late.requested = 5000;
  late.clean = false;
  late.score = 0.5;
  gui::CandidateView unmeasured;
  unmeasured.requested = 4990;
  outcome.candidates = {unmeasured, late, clean};
  outcome.finalists = {clean};
  outcome.samples = 1234;
  outcome.seconds = 10.5;
  RecordInstall(5100, true);
  EXPECT_EQ(Read(StatusDocument(L"install", 0)), Read(R"({
    "schema": 1, "version": "2.10.1", "command": "install",
    "timer": {"service": "not installed", "desired": {"units": 5070, "ms": 0.507},
              "held": null, "current": {"units": 156250, "ms": 15.625}},
    "steps": {"ppm": false, "gpu": false},
    "best": [],
    "run": {"fidelity": "Low", "selected": {"units": 5100, "ms": 0.51}, "scoreMs": 0.0123,
            "firstClean": {"units": 5030, "ms": 0.503}, "marginUnits": 50,
            "aggregateUsed": false, "chosen": {"units": 5100, "ms": 0.51},
            "samples": 1234, "seconds": 10.5,
            "candidates": [{"units": 5000, "ms": 0.5, "scoreMs": 0.5, "clean": false},
                           {"units": 5100, "ms": 0.51, "scoreMs": 0.0123, "clean": true}],
            "verification": [{"units": 5100, "ms": 0.51, "scoreMs": 0.0123, "clean": true,
              "loop": {"samples": 100, "medianMs": 0.01, "meanMs": 0.012, "stdevMs": 0.0003,
                       "p99Ms": 0.02, "latePct": 0},
              "idle": {"samples": 50, "medianMs": 0.02, "meanMs": 0.021, "stdevMs": 0.001,
                       "p99Ms": 0.03, "latePct": 2}}],
            "error": ""},
    "install": {"attempted": true, "installed": true, "period": {"units": 5100, "ms": 0.51}},
    "exitCode": 0})"));
  outcome = RunOutcome{};
}

TEST_F(JsonCommandsTest, StandardOutputCarriesTheDocumentAloneAndTheTextGoesToStandardError) {
  Options options;
  ASSERT_TRUE(ParseOptions({L"--plan", L"memory", L"--json"}, options));
  const int code = RunJsonCommand(options, {L"--plan", L"memory", L"--json"});
  EXPECT_EQ(code, 0);
  const auto parsed = support::ParseJson(support::ToUtf8(Out()));
  ASSERT_TRUE(parsed) << support::ToUtf8(Out());
  EXPECT_EQ(parsed->StringAt("command"), "plan");
  EXPECT_EQ(parsed->Find("schema")->text, "1");
  EXPECT_EQ(parsed->Find("steps")->items.at(0).StringAt("step"), "memory");
  // The choice is back as parsed once the document is out.
  EXPECT_TRUE(CurrentStepChoice().json);
}

TEST_F(JsonCommandsTest, BadStepNamesAndJsonWithoutAFormAreRefused) {
  struct Case {
    std::vector<std::wstring> args;
    const wchar_t* error;
  };
  const Case kCases[] = {
      {{L"--plan", L"foo"},
       L"Unknown step: foo. Valid steps: prepare, ppm, gpu, memory, storage, afterburner, "
       L"timer, driver."},
      {{L"--restore", L"driver"},
       L"Unknown step: driver. Valid steps: prepare, ppm, gpu, memory, storage, afterburner, "
       L"timer."},
      {{L"--restore"},
       L"--restore requires a step: prepare, ppm, gpu, memory, storage, afterburner, timer."},
      {{L"--plan", L"ppm", L"--restore", L"gpu"},
       L"Only one --plan or --restore can be given at a time."},
      {{L"--plan", L"--plan"}, L"Only one --plan or --restore can be given at a time."},
      {{L"--uninstall", L"--json"},
       L"--json works with --status, --health, --report, --plan, --benchmark and --install "
       L"only."},
  };
  for (const Case& c : kCases) {
    machine_.console.ClearOutput();
    Options options;
    EXPECT_FALSE(ParseOptions(c.args, options));
    EXPECT_NE(Err().find(c.error), std::wstring::npos) << support::ToUtf8(Err());
  }
  Options options;
  ASSERT_TRUE(ParseOptions({L"--plan"}, options));
  EXPECT_EQ(options.command, L"plan");
  EXPECT_EQ(CurrentStepChoice().stepName, L"");
  ASSERT_TRUE(ParseOptions({L"--restore", L"timer", L"--yes"}, options));
  EXPECT_EQ(CurrentStepChoice().stepName, L"timer");
}

// An unelevated --install --json runs again elevated, in a console its caller never sees:
// the copy keeps its document in the data folder, and the caller prints that one when it
// names the command and the code the copy ended with, and its own otherwise.
TEST_F(JsonCommandsTest, AnElevatedCopysDocumentReachesItsCaller) {
  const std::wstring kept = L"C:\\ProgramData\\Veltrane\\elevated-result.json";
  const std::vector<std::wstring> args = {
      L"--install",    L"--resolution", L"5000",     L"--yes",
      L"--no-prepare", L"--no-ppm",     L"--no-gpu", L"--no-afterburner",
      L"--no-memory",  L"--no-storage", L"--json"};
  // The elevated copy (refused here by another operation's lock, so it ends at once): its
  // document on its standard output, and the same kept for the caller.
  machine_.instance_lock.HoldElsewhereForAdministrators(kInstanceNamespace, kInstanceMutexName);
  Options options;
  std::vector<std::wstring> copy_args = args;
  copy_args.push_back(L"--elevated");
  ASSERT_TRUE(ParseOptions(copy_args, options));
  machine_.files.Seed(kept, "{\"command\": \"install\", \"exitCode\": 0, \"stale\": true}");
  EXPECT_EQ(RunJsonCommand(options, copy_args), 1);
  const auto written = machine_.files.ReadAll(kept);
  ASSERT_TRUE(written);
  EXPECT_EQ(support::FromUtf8(*written), Out());
  EXPECT_EQ(written->find("stale"), std::string::npos);
  CurrentRunOutcome() = RunOutcome{};

  struct Case {
    const char* name;
    const char* document;  // what the copy keeps; nullptr: nothing
    std::uint32_t copy_exit;
    bool theirs;  // the caller prints the kept document
  };
  const Case kCases[] = {
      {"the copy's document", R"({"command": "install", "exitCode": 0, "copy": true})", 0, true},
      {"a failed copy's document", R"({"command": "install", "exitCode": 1, "copy": true})", 1,
       true},
      {"another command's", R"({"command": "status", "exitCode": 0, "copy": true})", 0, false},
      {"another exit code", R"({"command": "install", "exitCode": 1, "copy": true})", 0, false},
      {"not a document", "{\"command\": \"install\", \"exitCode\": 0,", 0, false},
      {"none", nullptr, 0, false},
  };
  machine_.environment.SetElevated(false);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    machine_.console.ClearOutput();
    (void)machine_.files.Delete(kept);
    machine_.processes.Register(machine_.environment.ExecutablePath(), [&](const std::wstring&) {
      return platform::SimProcesses::Outcome::Ends(c.copy_exit, 10, [&] {
        if (c.document != nullptr) machine_.files.Seed(kept, c.document);
      });
    });
    Options caller;
    ASSERT_TRUE(ParseOptions(args, caller));
    EXPECT_EQ(RunJsonCommand(caller, args), static_cast<int>(c.copy_exit));
    const auto printed = support::ParseJson(support::ToUtf8(Out()));
    ASSERT_TRUE(printed) << support::ToUtf8(Out());
    EXPECT_EQ(printed->StringAt("command"), "install");
    EXPECT_EQ(printed->Find("copy") != nullptr, c.theirs);
    EXPECT_EQ(printed->Find("exitCode")->text, std::to_string(c.copy_exit));
    CurrentRunOutcome() = RunOutcome{};
    CurrentStepChoice() = StepChoice{};
  }
}

}  // namespace
