// The Measure screen's drawing cost on the canvas side, with every chart full: a whole
// sample ring, a sweep of 101 candidates with every marker, six finalists and the
// selection's banner. The recording canvas stands in
// for Direct2D, so this is the screen code's own share of a frame.
#include <benchmark/benchmark.h>

#include <memory>

#include "gui/measure_charts.h"
#include "gui/recording_canvas.h"
#include "gui/shared_state.h"

namespace {

gui::CandidateView Candidate(std::uint32_t requested, double score) {
  gui::CandidateView c;
  c.requested = requested;
  c.hasData = true;
  c.score = score;
  c.loop.mean = c.loop.median = score * 0.9;
  c.idle.mean = score * 1.1;
  c.clean = true;
  return c;
}

void BM_DrawMeasurePanelsFull(benchmark::State& state) {
  gui::SharedState source;
  gui::FeedSnapshot feed;
  for (std::uint32_t i = 0; i < 101; ++i) {
    feed.sweep.candidates.push_back(Candidate(5000 + 50 * i, 0.02 + (i % 13) * 0.01));
  }
  feed.sweepActive = 40;
  for (std::uint32_t i = 0; i < 6; ++i) feed.finalists.push_back(feed.sweep.candidates[i * 7]);
  feed.verifyActive = 2;
  feed.sweep.pass = 3;
  feed.sweep.passCount = 3;
  feed.sweep.bestIndex = 30;
  feed.sweep.targetIndex = 32;
  feed.sweep.firstCleanIndex = 28;
  feed.sweep.margin = 100;
  for (int i = 0; i < gui::kRingSize; ++i) {
    source.AddSample(5000 + 50 * (i % 101), (i % 97) * 0.013, (i & 3) == 0);
  }
  gui::FeedSnapshot samples;
  source.Snapshot(samples);
  feed.newSamples = samples.newSamples;
  auto charts = std::make_unique<gui::MeasureCharts>();
  charts->Take(feed);
  charts->Advance(feed, 0.016);  // mid-ease: the values still move
  gui::RecordingCanvas canvas;
  // Every label at once: the selection's banner while it pops.
  const gui::PanelsMoment moment{feed.sweep.candidates[32].requested, 0.4f, 12.0};
  for (auto _ : state) {
    canvas.Clear();
    gui::DrawMeasurePanels(canvas, {16, 184, 1308, 638}, *charts, feed, moment);
    benchmark::DoNotOptimize(canvas.calls().data());
  }
  state.counters["draw_calls"] = static_cast<double>(canvas.calls().size());
}
BENCHMARK(BM_DrawMeasurePanelsFull)->Unit(benchmark::kMicrosecond);

}  // namespace
