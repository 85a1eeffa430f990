// What this process's benchmark or install measured and did, kept for its --json
// document: the flows record their choice and install, and a feed bound for the run
// keeps the candidates, the finalists and how long the timed wakes took.
#pragma once

#include <cstdint>
#include <vector>

#include "app/feed.h"
#include "app/options.h"
#include "measure/benchmark.h"

struct RunOutcome {
  bool measured = false;
  Fidelity fidelity = Fidelity::Medium;
  BenchmarkResult result;
  std::vector<gui::CandidateView> candidates;  // the merged sweep, in grid order
  std::vector<gui::CandidateView> finalists;   // as the verification left them
  std::uint64_t samples = 0;                   // timed Sleep(1) wakes
  double seconds = 0;                          // from the first timed wake to the last report
  std::uint32_t period = 0;                    // what the flow holds or would hold; 0 none
  bool installTried = false;
  bool installed = false;
  bool ranElevatedCopy = false;  // the command ran in an elevated copy of this program
};

// The process's outcome (tests reset it).
RunOutcome& CurrentRunOutcome();
void RecordMeasurement(const Options& chosen, const BenchmarkResult& result, std::uint32_t period);
void RecordInstall(std::uint32_t period, bool installed);

// Binds a feed to the calling thread for its scope that fills CurrentRunOutcome() with
// what the measurement reports.
class RunCapture final : public gui::Feed {
 public:
  RunCapture();
  ~RunCapture() override;
  RunCapture(const RunCapture&) = delete;
  RunCapture& operator=(const RunCapture&) = delete;

  void ShowSystem(const gui::SystemView&) override {}
  void ShowStatus(const std::wstring&, const std::wstring&) override {}
  void SetProgress(double, double, double) override {}
  void AddLine(const std::wstring&) override {}
  void ShowBaseline(const gui::PatternView&, std::uint32_t) override {}
  void AddSample(std::uint32_t requested, double overshootMs, bool afterIdle) override;
  void ShowSweep(const gui::SweepView& sweep, std::int32_t activeIndex) override;
  void ShowVerify(const std::vector<gui::CandidateView>& finalists, std::int32_t activeIndex,
                  std::uint32_t targetResolution) override;
  void ShowItem(const std::wstring&, const std::wstring&) override {}
  void SetRows(const std::vector<TweakRow>&) override {}
  bool IsCancelled() override { return false; }

 private:
  void Stamp();
  gui::Feed* previous_;
  std::uint64_t first_tick_ = 0;
};
