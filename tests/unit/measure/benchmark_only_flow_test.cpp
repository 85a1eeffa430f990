// --benchmark on the simulated machine: the service is stopped for the run and started
// again whatever the run gave.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "app/console_dispatch.h"
#include "app/console_flows.h"
#include "app/options.h"
#include "app/parse_options.h"
#include "app/run_outcome.h"
#include "app/step_choice.h"
#include "app/thread_context.h"
#include "measure/fidelity.h"
#include "measure_fixture.h"
#include "service/service_control.h"
#include "support/json_reader.h"
#include "unit/service/service_fixture.h"

namespace {

class BenchmarkOnlyFlowTest : public MeasureTest {
 protected:
  BenchmarkOnlyFlowTest() {
    options_.assumeYes = true;
    options_.fidelity = Fidelity::Low;
    options_.fidelitySet = true;
  }
  void SeedRunningService() {
    machine_.services.Seed(kServiceName, {L"Veltrane", L"\"C:\\x\\Veltrane.exe\" --service"},
                           platform::ServiceRunState::kRunning);
  }
  Options options_;
};

TEST_F(BenchmarkOnlyFlowTest, ARunningServiceIsStoppedAndStartedAgain) {
  SeedRunningService();
  EXPECT_EQ(BenchmarkOnlyFlow(options_), 0);
  EXPECT_TRUE(LogHas(L"Stopping the running Veltrane service for the duration of the benchmark"));
  EXPECT_TRUE(LogHas(L"Selected: 5100 (0.5100 ms), score "));
  EXPECT_TRUE(
      LogHas(L"Nothing was changed. Run with no arguments (or --install) to hold "
             L"0.5100 ms permanently via the startup service."));
  EXPECT_TRUE(LogHas(L"Restarting the Veltrane service..."));
  EXPECT_EQ(QueryTimerServiceState(), ServiceState::Running);
}

TEST_F(BenchmarkOnlyFlowTest, AFailedRunStillRestartsTheService) {
  SeedRunningService();
  machine_.timer.FailNext(platform::TimerOp::kQuery, support::ErrorCode::kFailed);
  EXPECT_EQ(BenchmarkOnlyFlow(options_), 1);
  EXPECT_TRUE(LogHas(L"ERROR: NtQueryTimerResolution failed."));
  EXPECT_TRUE(LogHas(L"Restarting the Veltrane service..."));
  EXPECT_EQ(QueryTimerServiceState(), ServiceState::Running);
}

// Every flow that measures starts again exactly the services it stopped, also when the
// measurement fails, so nobody is left without the held period until the next boot.
TEST_F(BenchmarkOnlyFlowTest, TheServicesStoppedForTheRunRunAgainAfterIt) {
  struct Case {
    const char* name;
    bool current, legacy;  // running before the run
    bool run_fails;
    bool tune_flow;  // the default flow instead of --benchmark
  };
  const Case kCases[] = {
      {"the current service", true, false, false, false},
      {"the legacy service alone", false, true, false, false},
      {"both, and the run fails", true, true, true, false},
      {"the default flow whose run fails", true, true, true, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    platform::SimMachine machine;
    platform::ScopedSystem guard(machine.system());
    const platform::ServiceConfig config{L"x", L"\"C:\\x\\Veltrane.exe\" --service"};
    using platform::ServiceRunState;
    machine.services.Seed(kServiceName, config,
                          c.current ? ServiceRunState::kRunning : ServiceRunState::kStopped);
    machine.services.Seed(kLegacyServiceName, config,
                          c.legacy ? ServiceRunState::kRunning : ServiceRunState::kStopped);
    if (c.run_fails) {
      machine.timer.FailNext(platform::TimerOp::kQuery, support::ErrorCode::kFailed);
    }
    Options options = options_;
    options.noPrepare = true;
    if (c.tune_flow) {
      EXPECT_EQ(ConsoleTuneFlow(options), 1);
    } else {
      EXPECT_EQ(BenchmarkOnlyFlow(options), c.run_fails ? 1 : 0);
    }
    EXPECT_EQ(machine.services.Find(kServiceName)->status.state == ServiceRunState::kRunning,
              c.current);
    EXPECT_EQ(machine.services.Find(kLegacyServiceName)->status.state == ServiceRunState::kRunning,
              c.legacy);
    EXPECT_EQ(machine.services.Find(kLegacyServiceName)->starts, c.legacy ? 1u : 0u);
  }
}

TEST_F(BenchmarkOnlyFlowTest, NotElevatedWarnsAndLeavesTheServiceAlone) {
  SeedRunningService();
  // An elevated run made the data folder earlier; this one never makes it.
  machine_.files.SeedDirectory(L"C:\\ProgramData\\Veltrane");
  machine_.environment.SetElevated(false);
  EXPECT_EQ(BenchmarkOnlyFlow(options_), 0);
  EXPECT_TRUE(
      LogHas(L"WARNING: the Veltrane service is running and this console is not "
             L"elevated"));
  EXPECT_FALSE(LogHas(L"Restarting the Veltrane service..."));
}

TEST_F(BenchmarkOnlyFlowTest, FailureNamesTheRunFileWhenThereIsOne) {
  machine_.timer.HoldElsewhere(4000);
  machine_.timer.SetRange(156250, 4000, 156250);
  options_.sweepFrom = 5000;
  EXPECT_EQ(BenchmarkOnlyFlow(options_), 1);
  EXPECT_TRUE(LogHas(L"ERROR: No candidate could be measured"));
  EXPECT_TRUE(LogHas(L"Per-candidate data: C:\\ProgramData\\Veltrane\\benchmark-"));
  EXPECT_FALSE(LogHas(L"Restarting"));
}

TEST_F(BenchmarkOnlyFlowTest, SummaryBlock) {
  EXPECT_EQ(BenchmarkOnlyFlow(options_), 0);
  const std::wstring log = Log();
  const std::size_t selected = log.find(L"Selected: 5100 (0.5100 ms)");
  const std::size_t margin =
      log.find(L"  = best measured resolution (0.5050 ms) + 0.0050 ms safety margin");
  const std::size_t clean = log.find(L"  first resolution that never missed a tick: 0.5030 ms");
  const std::size_t csv = log.find(L"  per-candidate data: C:\\ProgramData\\Veltrane\\benchmark-");
  ASSERT_NE(selected, std::wstring::npos);
  ASSERT_NE(margin, std::wstring::npos);
  ASSERT_NE(clean, std::wstring::npos);
  ASSERT_NE(csv, std::wstring::npos);
  EXPECT_LT(selected, margin);
  EXPECT_LT(margin, clean);
  EXPECT_LT(clean, csv);
  EXPECT_TRUE(LogHas(L"  back-to-back Sleep(1): overshoot median +0.0"));
  EXPECT_TRUE(LogHas(L"  after 2-5 ms idle:     overshoot median +0.0"));
  EXPECT_TRUE(LogHas(L"  vs +"));
}

// --benchmark --json: standard output is the run's result alone.
TEST_F(BenchmarkOnlyFlowTest, TheJsonDocumentIsTheRunsResult) {
  machine_.console.SetAllStreams(platform::SimConsole::StreamKind::kRedirected);
  const Arguments args = {L"--benchmark", L"--fidelity", L"low", L"--json"};
  Options options;
  ASSERT_TRUE(ParseOptions(args, options));
  EXPECT_EQ(RunConsoleCommand(options, args), 0);
  CurrentStepChoice() = StepChoice{};
  const auto document = support::ParseJson(support::ToUtf8(Out()));
  ASSERT_TRUE(document) << support::ToUtf8(Out());
  EXPECT_EQ(document->StringAt("command"), "benchmark");
  EXPECT_EQ(document->Find("install"), nullptr);
  const support::JsonValue& run = *document->Find("run");
  EXPECT_EQ(run.StringAt("fidelity"), "Low");
  EXPECT_EQ(run.Find("selected")->Find("units")->text, "5100");
  EXPECT_EQ(run.Find("selected")->Find("ms")->text, "0.51");
  EXPECT_EQ(run.Find("firstClean")->Find("units")->text, "5030");
  EXPECT_GT(run.Find("candidates")->items.size(), 50u);
  EXPECT_FALSE(run.Find("verification")->items.empty());
  EXPECT_NE(run.Find("samples")->text, "0");
  EXPECT_NE(run.Find("seconds")->text, "0");
  CurrentRunOutcome() = RunOutcome{};
}

class AskFidelityTest : public MeasureTest {};

TEST_F(AskFidelityTest, AnswersAndDefaults) {
  struct Case {
    const char* name;
    const wchar_t* answer;  // nullptr: no input at all
    Fidelity fidelity;
    bool chosen;
    bool unrecognised;
  };
  const Case kCases[] = {
      {"empty keeps medium unchosen", L"", Fidelity::Medium, false, false},
      {"end of input", nullptr, Fidelity::Medium, false, false},
      {"1", L"1", Fidelity::Low, true, false},
      {"low word", L"LOWER", Fidelity::Low, true, false},
      {"2x counts as 2", L"2x", Fidelity::Medium, true, false},
      {"high", L"High", Fidelity::High, true, false},
      {"hig is not high", L"hig", Fidelity::Medium, true, true},
      {"4", L"4", Fidelity::Adaptive, true, false},
      {"adaptive word", L"Adaptive", Fidelity::Adaptive, true, false},
      {"ada is not adaptive", L"ada", Fidelity::Medium, true, true},
      {"anything else", L"9", Fidelity::Medium, true, true},
  };
  machine_.console.SetAllStreams(platform::SimConsole::StreamKind::kConsole);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    machine_.console.ClearOutput();
    if (c.answer != nullptr) machine_.console.AddInputLine(c.answer);
    const Options asked = AskFidelity(Options{});
    EXPECT_EQ(asked.fidelity, c.fidelity);
    EXPECT_EQ(asked.fidelitySet, c.chosen);
    EXPECT_EQ(Out().find(L"Unrecognised choice; using medium.") != std::wstring::npos,
              c.unrecognised);
  }
  EXPECT_NE(Out().find(L"  [2] Medium   18 back-to-back samples, 3 passes, verify 187   ~0:36   "
                       L"(default)"),
            std::wstring::npos);
  EXPECT_NE(Out().find(L"  [1] Low       8 back-to-back samples, 1 pass, verify 100   ~0:12\n"),
            std::wstring::npos);
  EXPECT_NE(Out().find(L"  [4] Adaptive  12 back-to-back samples first, then rounds where the "
                       L"choice is still open, verify 187   ~0:34\n"),
            std::wstring::npos);
  EXPECT_NE(Out().find(L"Choice [2]: "), std::wstring::npos);
}

TEST_F(AskFidelityTest, NoQuestionWhenTheUserAlreadyChose) {
  machine_.console.SetAllStreams(platform::SimConsole::StreamKind::kConsole);
  Options yes;
  yes.assumeYes = true;
  Options samples;
  samples.samplesSet = true;
  for (const Options& o : {yes, samples}) {
    machine_.console.AddInputLine(L"3");
    EXPECT_EQ(AskFidelity(o).fidelity, Fidelity::Medium);
  }
  EXPECT_EQ(Out().find(L"How thoroughly"), std::wstring::npos);
  machine_.console.SetStream(platform::StdStream::kIn,
                             platform::SimConsole::StreamKind::kRedirected);
  EXPECT_EQ(AskFidelity(Options{}).fidelity, Fidelity::Medium);
  EXPECT_EQ(Out().find(L"How thoroughly"), std::wstring::npos);
}

// Ctrl+C or a closing console while a command runs: the command ends through its own flow,
// puts back what it paused, shows no result and installs nothing, and says it was stopped.
TEST_F(BenchmarkOnlyFlowTest, AConsoleBreakEndsTheRunAsStopped) {
  struct Case {
    const char* name;
    Arguments args;
    bool service_before;  // running before the command
    std::function<bool(platform::SimMachine&, const MeasureFeed&)> break_when;
    bool service_after;  // installed and running after it
    const wchar_t* not_logged;
  };
  const auto in_the_sweep = [](platform::SimMachine&, const MeasureFeed& f) {
    return f.samples.size() == 50;
  };
  // After the last finalist's last round: the run returns its choice, then the break.
  const auto after_the_choice = [](platform::SimMachine&, const MeasureFeed& f) {
    return !f.verifies.empty() && f.verifies.size() == 1 + 10 * f.verifies.back().size();
  };
  const auto once_installed = [](platform::SimMachine& m, const MeasureFeed&) {
    return m.services.Find(kServiceName).has_value();
  };
  const Arguments benchmark = {L"--benchmark", L"--fidelity", L"low", L"--yes"};
  const Arguments tune = {L"--fidelity", L"low", L"--yes", L"--no-prepare", L"--no-pause"};
  const Arguments pinned = {L"--install", L"--resolution", L"5000",
                            L"--yes",     L"--no-prepare", L"--no-pause"};
  const Case kCases[] = {
      {"--benchmark in the sweep", benchmark, true, in_the_sweep, true, L"Selected:"},
      {"--benchmark after it chose", benchmark, true, after_the_choice, true,
       L"Nothing was changed"},
      {"the default flow in the sweep", tune, false, in_the_sweep, false, L"Installed."},
      {"the default flow after it chose", tune, false, after_the_choice, false, L"Installed."},
      {"the default flow between its steps", pinned, false, once_installed, true,
       L"Applying processor power-management"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    platform::SimMachine machine;
    platform::ScopedSystem guard(machine.system());
    PrepareInstall(machine);
    MeasureFeed feed;
    BindThreadFeed(&feed);
    if (c.service_before) {
      machine.services.Seed(kServiceName, {L"Veltrane", L"\"C:\\x\\Veltrane.exe\" --service"},
                            platform::ServiceRunState::kRunning);
    }
    // The break comes on a thread of its own, as Windows sends it, and the flow goes on
    // from the moment it is seen.
    std::thread breaker;
    feed.cancel_when = [&](const MeasureFeed& f) {
      if (!breaker.joinable() && c.break_when(machine, f)) {
        breaker = std::thread([&] { EXPECT_TRUE(machine.console.FireBreak()); });
        while (!CurrentFeedCancelled()) std::this_thread::yield();
      }
      return false;
    };
    Options options;
    ASSERT_TRUE(ParseOptions(c.args, options));
    EXPECT_EQ(RunConsoleCommand(options, c.args), 4);
    ASSERT_TRUE(breaker.joinable());
    breaker.join();
    const auto bytes = machine.files.ReadAll(L"C:\\ProgramData\\Veltrane\\Veltrane.log");
    const std::wstring log = bytes ? support::FromUtf8(*bytes) : std::wstring();
    EXPECT_NE(log.find(L"Stopped by the user."), std::wstring::npos);
    EXPECT_EQ(log.find(c.not_logged), std::wstring::npos);
    const auto service = machine.services.Find(kServiceName);
    EXPECT_EQ(service && service->status.state == platform::ServiceRunState::kRunning,
              c.service_after);
    // Nothing is left waiting for Ctrl+C once the command is over.
    EXPECT_FALSE(machine.console.FireBreak());
    machine.services.StopAll();
    BindThreadFeed(&feed_);
  }
}

}  // namespace
