#include "app/json_run.h"

#include "app/json_document.h"
#include "app/run_outcome.h"
#include "measure/fidelity.h"
#include "service/service_values.h"

namespace {

void WritePattern(JsonWriter& json, const char* key, const gui::PatternView& pattern) {
  json.BeginObject(key).Whole("samples", pattern.count).Number("medianMs", pattern.median);
  json.Number("meanMs", pattern.mean).Number("stdevMs", pattern.stdev);
  json.Number("p99Ms", pattern.p99).Number("latePct", pattern.latePct).EndObject();
}

void WriteCandidates(JsonWriter& json, const char* key,
                     const std::vector<gui::CandidateView>& candidates, bool patterns) {
  json.BeginArray(key);
  for (const gui::CandidateView& candidate : candidates) {
    if (!candidate.hasData) continue;
    json.BeginObject().Whole("units", candidate.requested).Number("ms", Ms(candidate.requested));
    json.Number("scoreMs", candidate.score).Boolean("clean", candidate.clean);
    if (patterns) {
      WritePattern(json, "loop", candidate.loop);
      WritePattern(json, "idle", candidate.idle);
    }
    json.EndObject();
  }
  json.EndArray();
}

}  // namespace

void WriteRunResult(JsonWriter& json, bool install) {
  const RunOutcome& outcome = CurrentRunOutcome();
  if (!outcome.measured) {
    json.Null("run");
  } else {
    const BenchmarkResult& result = outcome.result;
    json.BeginObject("run").Text("fidelity", FidelityName(outcome.fidelity));
    WritePeriod(json, "selected", result.selected);
    json.Number("scoreMs", result.score);
    WritePeriod(json, "firstClean", result.firstClean);
    json.Whole("marginUnits", result.margin).Boolean("aggregateUsed", result.aggregateUsed);
    WritePeriod(json, "chosen", outcome.period);
    json.Whole("samples", static_cast<std::int64_t>(outcome.samples));
    json.Number("seconds", outcome.seconds);
    WriteCandidates(json, "candidates", outcome.candidates, false);
    WriteCandidates(json, "verification", outcome.finalists, true);
    json.Text("error", result.error).EndObject();
  }
  if (!install) return;
  json.BeginObject("install").Boolean("attempted", outcome.installTried);
  json.Boolean("installed", outcome.installed);
  WritePeriod(json, "period", outcome.installTried ? outcome.period : 0);
  json.EndObject();
}
