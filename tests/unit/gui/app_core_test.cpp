#include "gui/app_core.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <utility>

#include "app/thread_context.h"
#include "gui/real_host.h"
#include "gui/recording_canvas.h"
#include "platform/sim/sim_machine.h"
#include "scheduler_fakes.h"
#include "tweaks/small_steps.h"
#include "update/copy_messages.h"

namespace gui {
namespace {

using namespace testing_fakes;

// The toggles a save wrote: closeToTray, startMinimized, launchAtLogin, notify, paused,
// maintainTiming, maintainAsked.
std::wstring Toggles(const MonitorSettings& s) {
  std::wstring t;
  for (bool b : {s.closeToTray, s.startMinimized, s.launchAtLogin, s.notify, s.paused,
                 s.maintainTiming, s.maintainAsked})
    t += b ? L'1' : L'0';
  return t;
}

// The desktop as the core sees it: every call lands in `log` ("show; scan; ..."). Destroy
// runs the window's destruction at once, as DestroyWindow does; `exitInBox` is Exit chosen
// from the tray while a modal box is up.
class FakeWindowHost final : public WindowHost {
 public:
  void Show(Showing how) override {
    Note(std::array{L"show", L"hide", L"minimize", L"show minimized"}[static_cast<int>(how)]);
  }
  // Windows' foreground lock: refused unless this program was allowed to take it.
  bool TakeForeground() override { return foregroundAllowed; }
  void FlashTaskbar() override { Note(L"flash"); }
  void BlockShutdown(const std::wstring& reason) override {
    Note(reason.empty() ? L"shutdown free" : L"shutdown blocked: " + reason);
  }
  void Destroy() override {
    if (Note(L"destroy") && alive) core->OnDestroyed();
    alive = false;
  }
  void PostClose() override { Note(L"post close"); }
  bool Alive() const override { return alive; }
  bool Visible() const override { return true; }
  bool AddTray(const TrayLook& look) override {
    return Note(L"tray add " + look.tooltip) && trayAccepts;
  }
  void ModifyTray(const TrayLook& look) override {
    Note(L"tray " + look.tooltip + (look.dimmed ? L" dimmed" : L""));
  }
  void RemoveTray() override { Note(L"tray remove"); }
  void Balloon(const std::wstring& title, const std::wstring& text, Notice) override {
    Note(L"balloon " + title + L": " + text);
  }
  std::optional<std::size_t> TrayMenu(const std::vector<std::wstring>& labels) override {
    menu = labels;
    return menuChoice;
  }
  bool Ask(Question question, const std::wstring&) override {
    return Box(std::array{L"ask stop", L"ask maintain", L"ask update",
                          L"ask restore"}[static_cast<int>(question)]);
  }
  void Tell(Notice, const std::wstring& text) override { Note(L"tell " + text); }
  bool AskStartup() override { return Box(L"ask startup"); }
  std::optional<std::wstring> PickFolder(const std::wstring&, std::wstring&) override { return {}; }
  void StartTimer(WindowTimer timer, unsigned ms) override {
    Note(std::wstring(timer == WindowTimer::kMonitor ? L"timer monitor " : L"timer blink ") +
         std::to_wstring(ms));
  }
  void StopTimer(WindowTimer timer) override {
    Note(timer == WindowTimer::kMonitor ? L"stop monitor" : L"stop blink");
  }
  std::uint64_t TickMs() const override { return tick; }
  double Now() const override { return static_cast<double>(tick) / 1000.0; }
  bool CopyToClipboard(const std::wstring&) override { return true; }
  std::wstring OpenWithShell(const std::wstring&) override { return {}; }
  std::wstring RestartComputer() override {
    Note(L"restart");
    return {};
  }
  void Log(const std::wstring&) override {}
  std::wstring LogPath() const override { return L"C:\\veltrane.log"; }
  void SaveSettings(const MonitorSettings& s) override { Note(L"save " + Toggles(s)); }
  bool ServiceInstalled() override { return false; }
  void StartHealthScan() override { scanning = Note(L"scan"); }
  bool ScanRunning() const override { return scanning; }
  void TrackDrift() override { Note(L"track drift"); }
  void Repair(const std::wstring& key) override { Note(L"repair " + key); }

  bool Note(const std::wstring& call) {
    log += (log.empty() ? L"" : L"; ") + call;
    return true;
  }
  // A modal box: answers in turn, "no" once they run out.
  bool Box(const std::wstring& call) {
    Note(call);
    if (exitInBox) Destroy();
    if (inBox) std::exchange(inBox, nullptr)();
    const bool answer = !answers.empty() && answers.front();
    if (!answers.empty()) answers.pop_front();
    return answer;
  }

  AppCore* core = nullptr;
  std::wstring log;
  std::vector<std::wstring> menu;
  std::optional<std::size_t> menuChoice;
  std::deque<bool> answers;
  std::function<void()> inBox;  // runs once while the next box is up, as a timer would
  bool alive = true, trayAccepts = true, scanning = false, exitInBox = false;
  bool foregroundAllowed = true;
  std::uint64_t tick = 1000;
};

// Settings of a user who answered both first-start questions and opens the window.
MonitorSettings Answered() {
  MonitorSettings s;
  s.startupAsked = s.maintainAsked = true;
  s.startMinimized = false;
  return s;
}

HealthCheck Drifted() {
  HealthCheck c;
  c.title = L"Timer service";
  c.explanation = L"stopped";
  c.status = HealthStatus::NeedsAttention;
  return c;
}

// A core over a real step window and update worker; the update check finds 2.11.0 when
// `update` is set, and an install fails.
struct Core {
  explicit Core(MonitorSettings settings, bool yes = false, bool signIn = false,
                bool update = false)
      : core(host, steps, updates, std::move(settings), yes, signIn) {
    host.core = &core;
    if (update) {
      updateHost.checkUpdate = [](update::AppUpdate& found, const auto&, std::wstring&) {
        found.version = L"2.11.0";
        return true;
      };
    }
    updateHost.applyUpdate = [this](const auto&, const auto&, const auto&, std::wstring&) {
      return ++applies, 1;
    };
  }
  ~Core() {
    gate.Open();
    Drain();
  }
  // Until no step runs and no read of the step window is on its way.
  void Drain() {
    for (int i = 0; i < 5000 && steps.Active(); ++i) {
      steps.Poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(steps.Active());
  }
  // Started, with the start's calls forgotten.
  void Started() {
    ASSERT_TRUE(core.Start());
    Drain();
    host.log.clear();
  }
  // A click on the control labelled `label` of the screen now drawn, a second after the
  // last, as a user makes it at 96 DPI.
  void Click(std::string_view label) {
    RecordingCanvas canvas;
    MonitorSettings shown;
    do {
      canvas.Clear();
      seconds += 0.05;
      steps.Draw(canvas, 1340, 880, "2.10.1", 1.0f, seconds, {}, {&shown, nullptr, 0});
    } while (steps.Transitioning());
    const auto call = canvas.FindText(label);
    ASSERT_TRUE(call) << "no control labelled " << label;
    const int x = static_cast<int>(call->rect.x + 4);
    const int y = static_cast<int>(call->rect.y + call->rect.height / 2);
    host.tick += 1000;
    core.OnPointerDown(x, y, 96.0f);
    core.OnPointerUp(x, y, 96.0f);
  }
  // A step that runs until the test ends.
  void RunStep() {
    f.host.memory = [this](Feed&) { return gate.Pass(0); };
    steps.scheduler().StartStep(static_cast<int>(StepIndex::Memory), false);
  }
  // Polls until the update worker's thread has had its say.
  void PollUntil(const std::wstring& call) {
    for (int i = 0; i < 5000 && host.log.find(call) == std::wstring::npos; ++i) {
      core.Poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_NE(host.log.find(call), std::wstring::npos);
  }

  Fixture f;
  Gate gate;
  GuiHost updateHost;
  StepWindow steps{f.host, f.clock, f.sink};
  UpdateWorker updates{updateHost};
  FakeWindowHost host;
  int applies = 0;
  double seconds = 0;
  AppCore core;
};

constexpr wchar_t kBegun[] = L"tray add Veltrane; show; timer monitor 60000; scan";
constexpr wchar_t kEnded[] = L"destroy; tray remove; stop monitor";

// A wheel turned towards the user (a negative delta) moves a long list on by three rows,
// turned away it moves it back, as in every other Windows list.
TEST(GuiAppCore, WheelScrollsListsTheWayItIsTurned) {
  Core c(Answered());
  c.Started();
  c.steps.scheduler().Show(Stage::Health);
  HealthFeed health;
  health.scanned = true;
  for (int i = 0; i < 40; ++i) {
    HealthCheck check = Drifted();
    check.title = L"Check #" + std::to_wstring(100 + i);
    health.checks.push_back(check);
  }
  RecordingCanvas canvas;
  double seconds = 0;
  const auto top = [&] {
    do {
      canvas.Clear();
      seconds += 0.05;
      c.steps.Draw(canvas, 1340, 880, "2.10.1", 1.0f, seconds, health);
    } while (c.steps.Transitioning());
    const auto row = canvas.FindText("Check #110");
    return row ? row->rect.y : -1.0f;
  };
  const float before = top();
  ASSERT_GT(before, 0);
  // One notch toward the user moves the list one Health row (52 px) up.
  c.core.OnWheel(-120);
  EXPECT_FLOAT_EQ(top(), before - 52);
  c.core.OnWheel(120);
  EXPECT_FLOAT_EQ(top(), before);
  // PgDn, PgUp, PgDn, each let go: one page down, as often as the keys are pressed again.
  c.host.tick += 1000;  // past the quiet time after the start's questions
  c.core.OnKeyDown(kVirtualPageDown, false, false);
  c.core.OnKeyUp(kVirtualPageDown);
  const float page = top();
  EXPECT_LT(page, before);
  for (unsigned key : {kVirtualPageUp, kVirtualPageDown}) {
    c.core.OnKeyDown(key, false, false);
    c.core.OnKeyUp(key);
  }
  EXPECT_FLOAT_EQ(top(), page);
}

TEST(GuiAppCore, StartupByFlags) {
  struct Row {
    const char* name;
    MonitorSettings settings;
    bool yes, signIn, trayAccepts, exitInBox;
    bool answer;  // to the dialog and the maintain question
    std::wstring expected;
  };
  MonitorSettings fresh, inTray = Answered(), paused = Answered();
  inTray.startMinimized = true;
  paused.paused = true;
  const std::wstring begun = kBegun;
  const Row rows[] = {
      {"first start, yes to both", fresh, false, false, true, false, true,
       begun + L"; ask startup; save 1111000; ask maintain; save 1111011"},
      {"first start, no to both", fresh, false, false, true, false, false,
       begun + L"; ask startup; save 0001000; ask maintain; save 0001001"},
      {"Exit while the dialog is up", fresh, false, false, true, true, true,
       begun + L"; ask startup; " + kEnded},
      {"--yes asks nothing", fresh, true, false, true, false, true, begun},
      {"answered, started at sign-in: to the tray", inTray, false, true, true, false, true,
       L"tray add Veltrane; timer monitor 60000; scan"},
      {"the shell refused the icon: minimised", inTray, false, true, false, false, true,
       L"tray add Veltrane; show minimized; timer monitor 60000; scan"},
      {"answered, started by the user: opens", inTray, false, false, true, false, true, begun},
      {"--yes opens a sign-in start", inTray, true, true, true, false, true, begun},
      {"paused: no first scan", paused, false, false, true, false, true,
       L"tray add Veltrane; show; timer monitor 60000"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Core c(r.settings, r.yes, r.signIn);
    c.host.trayAccepts = r.trayAccepts;
    c.host.exitInBox = r.exitInBox;
    c.host.answers = {r.answer, r.answer};
    EXPECT_EQ(c.core.Start(), !r.exitInBox);
    EXPECT_EQ(c.host.log, r.expected);
  }
}

TEST(GuiAppCore, CloseWithAndWithoutTrayIconAndWithStepsRunning) {
  struct Row {
    const char* name;
    bool closeToTray, trayAccepts, running, answer, exitInBox;
    std::wstring expected;
  };
  const std::wstring ended = kEnded;
  const Row rows[] = {
      {"to the tray", true, true, false, false, false, L"hide"},
      {"to the tray, the steps go on", true, true, true, false, false, L"hide"},
      {"no icon to come back by: minimised", true, false, false, false, false, L"minimize"},
      {"closes", false, true, false, false, false, ended},
      {"no icon: none to remove", false, false, false, false, false, L"destroy; stop monitor"},
      {"steps run: asked, no", false, true, true, false, false, L"ask stop"},
      {"steps run: asked, yes", false, true, true, true, false, L"ask stop; " + ended},
      {"Exit while asked: ended once", false, true, true, true, true, L"ask stop; " + ended},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    MonitorSettings s = Answered();
    s.closeToTray = r.closeToTray;
    Core c(s);
    c.host.trayAccepts = r.trayAccepts;
    c.Started();
    if (r.running) c.RunStep();
    c.host.answers = {r.answer};
    c.host.exitInBox = r.exitInBox;
    c.core.OnClose();
    EXPECT_EQ(c.host.log, r.expected);
  }
}

// "Veltrane.Replace" ends the window only while no step runs; it never asks (a posted
// message may come from any program that can reach the window) and never ends a step.
TEST(GuiAppCore, ReplaceRequestNeverEndsARunningStep) {
  struct Row {
    const char* name;
    bool running;
    std::wstring expected;
  };
  const Row rows[] = {
      {"idle: ends", false, kEnded},
      {"a step runs: stays", true, L""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Core c(Answered());
    c.Started();
    if (r.running) c.RunStep();
    c.host.log.clear();
    c.core.OnReplaceRequest();
    EXPECT_EQ(c.host.log, r.expected);
  }
}

// Who reaches the window, as Windows decides it: a program of lower integrity delivers the
// shell's restart and nothing else, one in another session does not find the window, and
// an elevated copy's "Veltrane.Replace" is answered, refused while a measurement runs.
TEST(GuiAppCore, ReplaceReachesTheWindowOnlyFromItsOwnLevel) {
  using Integrity = platform::SimProcesses::Integrity;
  using support::ErrorCode;
  struct Row {
    const char* name;
    Integrity sender;
    std::uint32_t session;
    bool measuring;
    std::optional<ErrorCode> refused_by_windows;  // else the window answers
    std::uint64_t answer;
    std::wstring expected;  // what the window did with the Show and the Replace
  };
  constexpr auto kClosing = static_cast<std::uint64_t>(update::ReplaceAnswer::kClosing);
  constexpr auto kRefused = static_cast<std::uint64_t>(update::ReplaceAnswer::kRefused);
  const Row rows[] = {
      {"user's program, idle", Integrity::kMedium, 1, false, ErrorCode::kAccessDenied, 0, L""},
      {"user's program, measuring", Integrity::kMedium, 1, true, ErrorCode::kAccessDenied, 0, L""},
      {"another session", Integrity::kHigh, 2, false, ErrorCode::kNotFound, 0, L""},
      {"elevated copy, idle", Integrity::kHigh, 1, false, std::nullopt, kClosing,
       L"show; destroy; tray remove; stop monitor"},
      {"elevated copy, measuring", Integrity::kHigh, 1, true, std::nullopt, kRefused, L"show"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    platform::SimMachine machine;
    platform::ScopedSystem scoped(machine.system());
    machine.processes.RegisterApp(L"Veltrane.exe", [](std::uint32_t, const std::wstring&) {});
    machine.processes.RegisterApp(L"sender.exe", [](std::uint32_t, const std::wstring&) {});
    const auto gui =
        machine.processes.Start(L"\"C:\\Program Files\\Veltrane\\Veltrane.exe\"", L"", false);
    const auto sender = machine.processes.Start(L"\"C:\\Users\\Player\\sender.exe\"", L"", false);
    ASSERT_TRUE(gui && sender);
    machine.processes.SetIntegrity(*sender, r.sender);
    machine.processes.SetOwner(*sender, true, r.session);
    Gate measuring;
    Core c(Answered());
    c.Started();
    if (r.measuring) {
      c.f.GateMeasure(measuring);
      c.steps.scheduler().StartStep(static_cast<int>(StepIndex::Measure), false);
    }
    platform::SimDesktop::Window shown;
    shown.process_id = *gui;
    const platform::WindowHandle window = machine.desktop.AddWindow(shown);
    machine.desktop.SetAnswering(window, [&](const auto& message) -> std::uint64_t {
      if (message.name == update::kReplaceMessage)
        return static_cast<std::uint64_t>(c.core.OnReplaceRequest());
      if (message.name == update::kShowMessage) c.core.ShowAndFocus();
      return 0;
    });
    // The window opens itself as the program's window does.
    machine.environment.SetCurrentProcessId(*gui);
    ASSERT_TRUE(update::OpenToLowerIntegrity(window).ok());
    c.host.log.clear();
    machine.environment.SetCurrentProcessId(*sender);
    const auto shell =
        machine.desktop.SendRegisteredMessage(window, update::kTaskbarCreatedMessage);
    EXPECT_EQ(shell.ok(), r.session == 1);
    const auto show = machine.desktop.PostRegisteredMessage(window, update::kShowMessage);
    const auto answer = machine.desktop.SendRegisteredMessage(window, update::kReplaceMessage);
    if (r.refused_by_windows) {
      EXPECT_EQ(show.error().code, *r.refused_by_windows);
      ASSERT_FALSE(answer.ok());
      EXPECT_EQ(answer.error().code, *r.refused_by_windows);
    } else {
      EXPECT_TRUE(show.ok());
      EXPECT_EQ(answer.value_or(0), r.answer);
    }
    EXPECT_EQ(c.host.log, r.expected);
    EXPECT_EQ(c.steps.Active(), r.measuring);
    measuring.Open();
  }
}

TEST(GuiAppCore, TrayMenuLabelsAndCommands) {
  struct Row {
    const char* name;
    std::size_t chosen;     // the menu's entry
    bool on;                // pause, start with Windows, maintain and close to the tray on before
    std::wstring expected;  // a save shows only the entry's own change
  };
  const Row rows[] = {
      {"open", 0, false, L"show"},
      {"health check", 1, false, L"show; scan"},
      {"pause", 2, false, L"save 0001101"},
      {"resume", 2, true, L"save 1111011"},
      {"settings", 3, false, L"show"},
      {"start with Windows: to the tray too", 4, false, L"save 1111001"},
      {"start with Windows off: the tray stays", 4, true, L"save 1001111"},
      {"notifications off", 5, true, L"save 1110111"},
      {"maintain on: a pass starts", 6, false, L"save 0001011; scan"},
      {"maintain off", 6, true, L"save 1111101"},
      {"exit", 7, false, kEnded},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    MonitorSettings s = Answered();
    s.closeToTray = s.startMinimized = s.launchAtLogin = s.paused = s.maintainTiming = r.on;
    Core c(s);
    c.Started();
    c.host.scanning = false;
    c.host.menuChoice = r.chosen;
    c.core.OnTrayMenu();
    const std::wstring onOff = r.on ? L": on" : L": off";
    EXPECT_EQ(c.host.menu, (std::vector<std::wstring>{
                               L"Open Veltrane", L"Run health check",
                               r.on ? L"Resume monitoring" : L"Pause monitoring", L"Settings",
                               L"Start with Windows, minimized" + onOff, L"Notifications: on",
                               L"Maintain timing" + onOff, L"Exit"}));
    EXPECT_EQ(c.host.log, r.expected);
  }
}

TEST(GuiAppCore, MonitorTickPausedMaintainOrScan) {
  struct Row {
    const char* name;
    bool paused, maintain, scanning;
    std::uint64_t later;    // ms after the start
    std::wstring expected;  // the tick's calls, then those of its scan's end
  };
  const std::uint64_t hours6 = 6 * 3600000;
  const Row rows[] = {
      {"paused: nothing", true, false, false, hours6, L""},
      {"scan not yet due", false, false, false, hours6 - 1, L""},
      {"scan due", false, false, false, hours6, L"scan; tray Veltrane"},
      {"maintain: a pass, then drift repair", false, true, false, 60000,
       L"scan; tray Veltrane; track drift"},
      {"maintain: a scan still runs", false, true, true, 60000, L""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    MonitorSettings s = Answered();
    s.paused = r.paused;
    s.maintainTiming = r.maintain;
    Core c(s);
    c.Started();
    c.host.scanning = r.scanning;
    c.host.tick += r.later;
    c.core.OnMonitorTick();
    c.host.scanning = false;
    if (!c.host.log.empty()) c.core.OnHealthScanDone({}, true);
    EXPECT_EQ(c.host.log, r.expected);
  }
}

TEST(GuiAppCore, TrayIconAddedAgainAfterTheShellRestartsAndRetriedWhenRefused) {
  Core c(Answered());
  c.host.trayAccepts = false;
  c.Started();
  c.core.OnHealthScanDone({Drifted()}, true);
  c.core.OnMonitorTick();  // still refused
  c.host.trayAccepts = true;
  c.core.OnMonitorTick();
  c.core.OnMonitorTick();  // in place: not added again
  c.core.OnTaskbarCreated();
  const std::wstring add = L"tray add Veltrane: 1 item need attention.";
  EXPECT_EQ(c.host.log, add + L"; " + add + L"; " + add);
}

TEST(GuiAppCore, BalloonOnlyWithNotificationsAnIconAndTheGapPassed) {
  struct Row {
    const char* name;
    bool notify, trayAccepts;
    std::uint64_t second;  // ms after the first notice when the second comes
    std::wstring expected;
  };
  const std::wstring balloon = L"balloon Veltrane: Timer service: stopped";
  const Row rows[] = {
      {"shown, then held back within the gap", true, true, 30 * 60000 - 1, balloon},
      {"shown again after the gap", true, true, 30 * 60000, balloon + L"; " + balloon},
      {"no tray icon", true, false, 30 * 60000, L""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    MonitorSettings s = Answered();
    s.notify = r.notify;
    Core c(s);
    c.host.trayAccepts = r.trayAccepts;
    c.Started();
    c.core.OnHealthNotify({Drifted()});
    c.host.tick += r.second;
    c.core.OnHealthNotify({Drifted()});
    EXPECT_EQ(c.host.log, r.expected);
  }
}

TEST(GuiAppCore, UpdateAnnouncedOnceAskedOnceAndTheBlinkEndsWithTheAnswer) {
  struct Row {
    const char* name;
    bool running, exitInBox;
    std::wstring expected;  // after the balloon's click, two polls and a blink tick
    bool pending;           // the tray still blinks
  };
  const Row rows[] = {
      {"declined: the blink ends", false, false,
       L"show; ask update; stop blink; tray Veltrane; stop blink; tray Veltrane", false},
      {"steps run: refused, the update still waits", true, false,
       L"show; shutdown blocked: Veltrane is changing Windows settings. Let the step finish so "
       L"none is left half done.; tell Steps are still running. Install the update when they "
       L"have finished.; tray Veltrane: update available dimmed",
       true},
      {"Exit while asked: no install", false, true, L"show; ask update; " + std::wstring(kEnded),
       true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Core c(Answered(), false, false, true);
    c.Started();
    c.PollUntil(L"balloon");
    c.core.Poll();  // announced once
    EXPECT_EQ(c.host.log,
              L"tray Veltrane: update available; timer blink 450; balloon Veltrane "
              L"update: Version 2.11.0 is ready. Open Veltrane to install it.");
    c.host.log.clear();
    if (r.running) c.RunStep();
    c.host.exitInBox = r.exitInBox;
    c.core.OnBalloonClick();
    c.core.Poll();
    c.core.Poll();  // asked once
    c.core.OnBlinkTick();
    EXPECT_EQ(c.host.log, r.expected);
    EXPECT_EQ(c.core.trayHealth().updatePending, r.pending);
    EXPECT_EQ(c.applies, 0);
  }
}

// A timer firing while a box is up never opens a second box over it; what it would have
// said waits for the box to close.
TEST(GuiAppCore, NoBoxOpensOverAnother) {
  MonitorSettings s = Answered();
  s.closeToTray = false;  // closing with steps running asks first
  Core c(s, false, false, true);
  c.Started();
  c.PollUntil(L"balloon");
  c.RunStep();
  c.core.OnBalloonClick();  // the update's question is due, and refused while steps run
  c.host.log.clear();
  c.host.inBox = [&] { c.core.OnMonitorTick(); };
  c.core.OnClose();  // asks whether to stop the steps
  EXPECT_EQ(c.host.log.find(L"tell"), std::wstring::npos) << c.host.log;
  c.core.Poll();
  EXPECT_NE(c.host.log.find(L"tell Steps are still running"), std::wstring::npos) << c.host.log;
}

TEST(GuiAppCore, LoopWaitsAndKeys) {
  struct Row {
    const char* name;
    bool running, visible, occluded;
    std::optional<unsigned> wait;
  };
  const Row rows[] = {
      {"still: until a message", false, true, false, std::nullopt},
      {"occluded: a look now and then", false, true, true, 500u},
      {"a step runs, shown: a frame's worth", true, true, false, 33u},
      {"a step runs, hidden", true, false, false, 250u},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Core c(Answered());
    c.Started();
    if (r.running) c.RunStep();
    EXPECT_EQ(c.core.WaitMs(r.visible, r.occluded), r.wait);
  }
  Core c(Answered());
  c.Started();
  c.core.OnKeyDown(kVirtualTab, false, true);
  c.core.OnKeyDown(kVirtualEscape, false, false);  // closes as the title bar's button does
  EXPECT_EQ(c.host.log, L"post close");
}

// A second start hands the foreground over; when Windows still refuses it, the taskbar
// button asks for the user instead of the window staying behind without a sign.
TEST(GuiAppCore, ShowFlashesTheTaskbarWhenTheForegroundIsRefused) {
  for (const bool allowed : {true, false}) {
    SCOPED_TRACE(allowed);
    Core c(Answered());
    c.Started();
    c.host.foregroundAllowed = allowed;
    c.core.ShowAndFocus();
    EXPECT_EQ(c.host.log, allowed ? L"show" : L"show; flash");
  }
}

// A shutdown while a step changes the machine waits, with the reason shown, and goes ahead
// once the steps have ended.
TEST(GuiAppCore, ShutdownWaitsForRunningSteps) {
  Core c(Answered());
  c.Started();
  EXPECT_TRUE(c.core.OnQueryEndSession());
  c.RunStep();
  c.core.Poll();
  EXPECT_FALSE(c.core.OnQueryEndSession());
  c.core.Poll();
  c.gate.Open();
  c.Drain();
  c.core.Poll();
  EXPECT_TRUE(c.core.OnQueryEndSession());
  EXPECT_EQ(c.host.log,
            L"shutdown blocked: Veltrane is changing Windows settings. Let the step finish so none "
            L"is left half done.; shutdown free");
}

// A restart without a time-out shows Windows' own message nowhere: the firmware advice is
// shown in the window first, and the restart comes once it was read.
TEST(GuiAppCore, RestartShowsTheFirmwareAdviceFirst) {
  Core c(Answered());
  c.Started();
  c.steps.scheduler().ShowReview();
  c.Click("Restart computer");
  c.Click("Restart now");
  EXPECT_EQ(c.host.log,
            L"tell Veltrane: restarting. In BIOS, lock the CPU multiplier, disable deep C-states, "
            L"enable XMP or DOCP, and turn on Above 4G if you want Resizable BAR.; restart");
}

// "Restore previous values" on Storage's screen, over a machine Storage ran on: asked
// first; a yes puts the values back off the window thread and shows how it went, a no
// changes nothing, a step running anywhere refuses it before anything is asked, and a value
// that cannot go back is shown as a failure with the records kept.
TEST(GuiAppCore, RestorePreviousValuesAsksThenRestoresOrSaysWhyNot) {
  struct Row {
    const char* name;
    bool answer, stepRunning, fault;
    const wchar_t* log;
    const char* shown;
    bool recordsKept;
    std::uint32_t sysMainStart;  // 2 automatic, as before Storage; 4 disabled by Storage
  };
  const Row kRows[] = {
      {"confirmed", true, false, false, L"ask restore", "Previous values restored", false, 2},
      {"cancelled", false, false, false, L"ask restore", "What changes", true, 4},
      {"refused while a step runs", true, true, false, L"",
       "A step is still running. Restore previous values when it has finished.", true, 4},
      {"a value cannot go back", true, false, true, L"ask restore",
       "ERROR: Some Storage settings could not be put back; their previous values stay recorded "
       "under HKLM\\SOFTWARE\\Veltrane",
       true, 4},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    platform::SimMachine m;
    platform::ScopedSystem guard(m.system());
    m.tools.Install();
    m.console.SetAllStreams(platform::SimConsole::StreamKind::kRedirected);
    CurrentThreadContext().dwellEnabled = false;
    m.services.Seed(L"SysMain", {L"SysMain", L"svchost.exe", platform::ServiceStartType::kAuto},
                    platform::ServiceRunState::kRunning);
    ASSERT_TRUE(ApplyStorage());
    const auto sysMain = [&] {
      return static_cast<std::uint32_t>(m.services.Find(L"SysMain")->config.start_type);
    };

    Core c(Answered());
    Options options;
    options.noPause = true;
    const GuiHost real = MakeGuiHost(options);
    c.f.host.planStep = real.planStep;
    c.f.host.restoreStep = real.restoreStep;
    c.Started();
    if (row.stepRunning) c.RunStep();
    c.steps.scheduler().ShowStep(static_cast<int>(StepIndex::Storage));
    if (!row.stepRunning) {
      c.steps.Poll();
      c.Drain();  // the plan is read before the fault is set
    }
    if (row.fault) {
      m.services.FailNext(platform::ServiceOp::kChangeConfig, support::ErrorCode::kAccessDenied);
    }
    const int scans = c.f.sink.scans;
    c.host.answers = {row.answer};
    c.Click("Restore previous values");
    if (!row.stepRunning) c.Drain();
    RecordingCanvas canvas;
    c.steps.Draw(canvas, 1340, 880, "2.10.1", 1.0f, c.seconds + 1, {});
    EXPECT_TRUE(canvas.FindText(row.shown)) << canvas.AllText();
    EXPECT_EQ(c.host.log, row.log);
    EXPECT_EQ(
        m.registry
            .ReadDword({platform::Hive::kLocalMachine, L"SOFTWARE\\Veltrane", L"StorageApplied"})
            .ok(),
        row.recordsKept);
    EXPECT_EQ(sysMain(), row.sysMainStart);
    // The health scan that shows the step as not applied follows every restore that ran.
    EXPECT_EQ(c.f.sink.scans - scans, row.answer && !row.stepRunning ? 1 : 0);
    c.gate.Open();
    c.Drain();
  }
}

}  // namespace
}  // namespace gui
