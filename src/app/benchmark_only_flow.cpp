#include "app/console_flows.h"
#include "app/output.h"
#include "app/run_outcome.h"
#include "app/thread_context.h"
#include "measure/benchmark.h"
#include "measure/fidelity.h"
#include "measure/report.h"
#include "service/service_control.h"
#include "service/timer_service_pause.h"

int BenchmarkOnlyFlow(const Options& options) {
  // Step 1: measure; the services that run are stopped for the run, and started again
  // when `pause` ends, whatever the run gave.
  TimerServicePause pause;
  const Options chosen = AskFidelity(options);
  const BenchmarkResult result =
      RunBenchmark(chosen, static_cast<std::uint32_t>(QueryTimerServiceState()));
  // A run the user stopped shows no result, even one that had already chosen.
  const bool stopped = CurrentFeedCancelled();
  const std::uint32_t chosenPeriod = result.timerToSet != 0 ? result.timerToSet : result.selected;
  RecordMeasurement(chosen, result, stopped ? 0 : chosenPeriod);
  int exit_code = 0;
  // Step 2: report the selection, or the failure and where the data went.
  if (result.selected != 0 && !stopped) {
    PrintBenchmarkSummary(result);
    if (pause.StoppedAny() && result.aggregateUsed) {
      PrintInfo(
          Format(L"\nThe service is starting again at %.4f ms, the lowest aggregate score across "
                 L"saved runs.",
                 chosenPeriod / 10000.0));
    } else {
      PrintInfo(
          Format(L"\nNothing was changed. Run with no arguments (or --install) to hold "
                 L"%.4f ms permanently via the startup service.",
                 chosenPeriod / 10000.0));
    }
  } else {
    const std::wstring why = stopped ? std::wstring(L"Cancelled.") : result.error;
    PrintError(why.empty() ? std::wstring(L"Benchmark failed.") : why);
    if (!result.csvPath.empty()) {
      PrintInfo(Format(L"Per-candidate data: %ls", result.csvPath.c_str()));
    }
    exit_code = 1;
  }
  // Step 3: the machine gets back exactly the services it had.
  (void)pause.Resume();
  return exit_code;
}
