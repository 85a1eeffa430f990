// A measurement raises the process to realtime; the class and the thread priority it had
// come back however the measurement ends, because the window that ran it lives on in the
// tray.
#include "measure/priority_scope.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "app/options.h"
#include "measure/benchmark.h"
#include "measure_fixture.h"

namespace {

class PriorityScopeTest : public MeasureTest {};

TEST_F(PriorityScopeTest, TheClassBeforeTheMeasurementComesBackHoweverItEnds) {
  struct Case {
    const char* name;
    std::function<void(platform::SimMachine&, MeasureFeed&)> arrange;
    bool throws;
  };
  const Case kCases[] = {
      {"a result", [](platform::SimMachine&, MeasureFeed&) {}, false},
      {"cancelled in the sweep",
       [](platform::SimMachine&, MeasureFeed& feed) {
         feed.cancel_when = [](const MeasureFeed& f) { return f.samples.size() >= 500; };
       },
       false},
      {"a request refused mid-run",
       [](platform::SimMachine& m, MeasureFeed& feed) {
         feed.cancel_when = [&m, failed = false](const MeasureFeed& f) mutable {
           if (!failed && f.samples.size() >= 200) {
             m.timer.FailNext(platform::TimerOp::kSet, support::ErrorCode::kFailed);
             failed = true;
           }
           return false;
         };
       },
       false},
      {"an exception in the sweep",
       [](platform::SimMachine&, MeasureFeed& feed) {
         feed.cancel_when = [](const MeasureFeed& f) -> bool {
           if (f.samples.size() >= 100) throw std::runtime_error("out of memory");
           return false;
         };
       },
       true},
  };
  // Below normal (0x4000) and a lowest thread (-2): what the user had, not the default.
  const platform::PrioritySnapshot before{0x4000, -2};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    feed_.samples.clear();
    feed_.systems.clear();
    feed_.cancel_when = nullptr;
    machine_.timer.RestorePriority(before);
    c.arrange(machine_, feed_);
    Options options;
    options.fidelity = Fidelity::Low;
    if (c.throws) {
      EXPECT_THROW(RunBenchmark(options, 0), std::runtime_error);
    } else {
      RunBenchmark(options, 0);
    }
    ASSERT_FALSE(feed_.systems.empty());
    EXPECT_EQ(feed_.systems.back().priority, L"realtime");
    const platform::PrioritySnapshot after = machine_.timer.PrioritySettings();
    EXPECT_EQ(after.process_class, 0x4000u);
    EXPECT_EQ(after.thread_priority, -2);
    EXPECT_TRUE(LogHas(L"Priority after the measurement: normal"));
  }
}

}  // namespace
