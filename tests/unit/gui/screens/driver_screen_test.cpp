// GPU Clean while it looks up: the display adapters the lookup found, and only those.
#include "gui/screens/driver_screen.h"

#include <gtest/gtest.h>

#include "gui/recording_canvas.h"
#include "gui/screens/step_screens.h"

namespace gui::screens {
namespace {

TEST(DriverScreen, LookingUpListsTheDisplayAdapters) {
  constexpr char kAsking[] =
      "Reading the display adapter and asking the vendor for the current package.";
  struct Case {
    const char* name;
    GpuFlow flow;
    const wchar_t* itemTitle;
    std::string text;
  };
  const Case cases[] = {
      {"the lookup listed two", GpuFlow::LookingUp, L"Display adapter",
       std::string("Looking up the current driver\n\nDisplay adapter\nNVIDIA GeForce RTX 4070\n"
                   "Intel(R) UHD Graphics\n\n") +
           kAsking},
      {"before the list", GpuFlow::LookingUp, L"",
       std::string("Looking up the current driver\n\n") + kAsking},
      {"an install's item is no list", GpuFlow::LookingUp, L"Installing",
       std::string("Looking up the current driver\n\n") + kAsking},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::array<FeedSnapshot, kStepCount> feeds{};
    FeedSnapshot& feed = feeds[static_cast<std::size_t>(StepIndex::GpuClean)];
    feed.itemTitle = c.itemTitle;
    feed.itemText = L"NVIDIA GeForce RTX 4070\nIntel(R) UHD Graphics";
    StepScreenModel m;
    m.stage = Stage::GpuClean;
    m.tune.flow = c.flow;
    m.feeds = &feeds;
    RecordingCanvas canvas;
    InputRouter router;
    router.BeginFrame();
    DrawStepScreen(canvas, {16, 122, 1008, 524}, m, router);
    const auto shown = canvas.FindText("Looking up the current driver");
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->text, c.text);
  }
}

}  // namespace
}  // namespace gui::screens
