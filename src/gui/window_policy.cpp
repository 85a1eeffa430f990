#include "gui/window_policy.h"

namespace gui {

StartupPlan PlanStartup(const MonitorSettings& settings, bool assumeYes, bool signInStart,
                        bool trayIcon) {
  StartupPlan plan;
  plan.askStartup = !settings.startupAsked && !assumeYes;
  plan.askMaintain = !settings.maintainAsked && !assumeYes;
  // Starting in the tray is the user's answer to the first-start dialog, and it holds for
  // the start at sign-in only: a double-click that opened nothing would look broken.
  const bool inTray = settings.startMinimized && settings.startupAsked && !assumeYes && signInStart;
  if (inTray) plan.show = trayIcon ? StartupPlan::Show::kHidden : StartupPlan::Show::kMinimized;
  return plan;
}

CloseAction DecideClose(bool stepsRunning, bool closeToTray, bool trayIcon) {
  if (closeToTray) return trayIcon ? CloseAction::kHideToTray : CloseAction::kMinimize;
  return stepsRunning ? CloseAction::kAskFirst : CloseAction::kClose;
}

}  // namespace gui
