// "What changes" on a step's confirm screen: the step's own plan, read off the window
// thread, row by row as --plan STEP prints it.
#include "gui/step_changes.h"

#include <gtest/gtest.h>

#include <future>

#include "gui/real_host.h"
#include "gui/recording_canvas.h"
#include "gui/step_window.h"
#include "scheduler_fakes.h"
#include "tweaks/cpu_tune.h"
#include "unit/tweaks/tweak_fixture.h"

namespace gui {
namespace {

using namespace testing_fakes;
using platform::Hive;

constexpr wchar_t kKernel[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\kernel";

class GuiStepChanges : public TweakTest {
 protected:
  // The texts drawn on the row titled `title`, left to right after the title.
  std::vector<std::string> Row(const RecordingCanvas& canvas, std::string_view title) {
    const auto head = canvas.FindText(title);
    if (!head) return {};
    std::vector<std::string> texts;
    for (const DrawCall& call : canvas.calls()) {
      if (call.kind == DrawKind::kText && call.rect.y == head->rect.y &&
          call.rect.height == screens::kChangeRowHeight) {
        texts.push_back(call.text);
      }
    }
    return texts;
  }
};

// On a fresh machine, one CPU Tune already ran on, and one whose kernel value it cannot
// write, its confirm screen shows the threaded-DPC row (its last, scrolled to) with the
// value now, the value it would write and the plan's word, and writes nothing.
TEST_F(GuiStepChanges, TheConfirmScreenShowsTheStepsOwnPlanForEachMachine) {
  enum class State { kFresh, kApplied, kUnsupported };
  struct Case {
    const char* name;
    State state;
    std::vector<std::string> row;  // now, would write, word
  };
  const Case kCases[] = {
      {"fresh", State::kFresh, {"1", "0", "needs a restart"}},
      {"applied", State::kApplied, {"0", "0", "already set"}},
      {"unsupported",
       State::kUnsupported,
       {"(unset)  \u2192  0", "(unset)  \u2192  0", "not supported here"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const platform::RegPath dpc{Hive::kLocalMachine, kKernel, L"ThreadDpcEnable"};
    machine_.registry.Seed(dpc, 1u);
    if (c.state == State::kApplied) ASSERT_TRUE(ApplyCpuTune());
    if (c.state == State::kUnsupported) machine_.registry.SeedBinary(dpc);
    const auto before = machine_.registry.Snapshot();

    Fixture f;
    Options options;
    options.noPause = true;
    f.host.planStep = MakeGuiHost(options).planStep;
    StepWindow steps(f.host, f.clock, f.sink);
    steps.scheduler().ShowStep(static_cast<int>(StepIndex::Cpu));
    RecordingCanvas canvas;
    double seconds = 0;
    for (int i = 0; i < 5000 && (i == 0 || steps.Active()); ++i) {
      steps.Poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(steps.Active());
    const auto frame = [&] {
      do {
        canvas.Clear();
        seconds += 0.05;
        steps.Draw(canvas, 1340, 880, "2.10.1", 1.0f, seconds, {});
      } while (steps.Transitioning());
    };
    frame();
    steps.Wheel(100);  // to the end of the list
    frame();
    const std::vector<std::string> row = Row(canvas, "threaded DPCs");
    ASSERT_EQ(row.size(), 3u) << canvas.AllText();
    EXPECT_EQ(row, c.row);
    EXPECT_TRUE(canvas.FindText("What changes"));
    EXPECT_EQ(machine_.registry.Snapshot(), before);
    (void)RestoreCpuTune();
  }
}

// The window plans on a thread of its own while steps and scans on other threads read and
// write the machine: those threads never see the plan's view.
TEST_F(GuiStepChanges, APlanOnItsThreadLeavesEveryOtherThreadOnTheMachine) {
  std::promise<void> planning, checked;
  std::shared_future<void> release = checked.get_future().share();
  auto plan = std::async(std::launch::async, [&] {
    return PlanStepWork(L"memory", L"Memory", [&] {
      planning.set_value();
      release.wait();
      return true;
    });
  });
  planning.get_future().wait();
  EXPECT_EQ(&platform::Sys(), &machine_.system());
  checked.set_value();
  plan.get();
}

}  // namespace
}  // namespace gui
