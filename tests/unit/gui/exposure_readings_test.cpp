#include "gui/exposure_readings.h"

#include <gtest/gtest.h>

#include "gui/loop_policy.h"

namespace gui {
namespace {

// Each way Windows' answers fail leaves a turning lattice drawing; only a read that
// succeeded hides the window.
TEST(GuiExposureReadings, AFailedReadKeepsTheWindowDrawing) {
  struct Row {
    const char* name;
    std::optional<std::int32_t> dwm;  // nothing: dwmapi lacks the function
    std::uint32_t cloaked;
    std::optional<std::int32_t> testPresent;  // nothing: no occlusion message ever came
    LoopAction action;
  };
  constexpr std::int32_t kOk = 0, kInvalidArg = static_cast<std::int32_t>(0x80070057),
                         kCompositionOff = static_cast<std::int32_t>(0x80263001),
                         kDeviceRemoved = static_cast<std::int32_t>(0x887A0005);
  const Row rows[] = {
      {"seen", kOk, 0, kOk, LoopAction::kDraw},
      {"on another virtual desktop", kOk, 2, std::nullopt, LoopAction::kWait},
      {"cloaked by an owner", kOk, 4, std::nullopt, LoopAction::kWait},
      {"behind other windows", kOk, 0, 0x087A0001, LoopAction::kWait},
      {"attribute unknown to this Windows, value left behind", kInvalidArg, 2, std::nullopt,
       LoopAction::kDraw},
      {"composition off", kCompositionOff, 1, std::nullopt, LoopAction::kDraw},
      {"no dwmapi function", std::nullopt, 1, std::nullopt, LoopAction::kDraw},
      {"occlusion registration refused: no message", kOk, 0, std::nullopt, LoopAction::kDraw},
      {"device removed at the test present", kOk, 0, kDeviceRemoved, LoopAction::kDraw},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    WindowExposure exposure;
    exposure.Cloaked(CloakedFromDwm(row.dwm, row.cloaked));
    if (row.testPresent) exposure.Covered(CoveredFromTestPresent(*row.testPresent));
    LoopView view;
    view.occluded = exposure.Hidden();
    view.lattice = true;
    EXPECT_EQ(NextLoopAction(view), row.action);
  }
}

}  // namespace
}  // namespace gui
