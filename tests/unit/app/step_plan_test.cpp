// --plan: on machines fresh, applied, drifted and lacking what the steps need, the plan of
// each step leaves the machine as it was, and the apply that follows reports the same
// rows and writes what the plan said it would.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/feed.h"
#include "app/plan_command.h"
#include "app/step_choice.h"
#include "support/guid_parse.h"
#include "tweaks/cpu_tune.h"
#include "tweaks/gpu_catalogue.h"
#include "tweaks/gpu_config.h"
#include "tweaks/ppm_catalogue.h"
#include "tweaks/small_steps.h"
#include "unit/app/recording_feed.h"
#include "unit/tweaks/tweak_fixture.h"

namespace {

using platform::Hive;

constexpr wchar_t kGraphics[] = L"SYSTEM\\CurrentControlSet\\Control\\GraphicsDrivers";
constexpr wchar_t kKernel[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\kernel";

enum class State { kFresh, kApplied, kDrifted, kUnsupported };

// Whether a plan's text shows the value read: a start type carries its name ("4 (disabled)").
bool Shows(const std::wstring& shown, const std::wstring& value) {
  return shown == value || shown.rfind(value + L" (", 0) == 0;
}

// Everything a step can change, for a before/after comparison.
struct Picture {
  std::map<std::wstring, std::wstring> registry;
  std::map<std::tuple<std::wstring, std::wstring, std::wstring, platform::PowerSource>,
           std::uint32_t>
      power;
  std::wstring active;
  std::map<std::wstring, std::pair<std::uint32_t, std::uint32_t>> services;
  std::map<std::uint32_t, std::uint32_t> profile;
  std::vector<bool> tools;
  std::size_t restorePoints = 0;
  std::vector<bool> writeCaches;
  bool operator==(const Picture&) const = default;
};

// Keeps the rows as the step last published them.
class RowsFeed : public RecordingFeed {
 public:
  void SetRows(const std::vector<TweakRow>& published) override { rows = published; }
  std::vector<TweakRow> rows;
};

class StepPlanTest : public TweakTest {
 protected:
  void Prepare(State state) {
    const std::wstring adapter = std::wstring(kDisplayClassKey) + L"\\0000";
    machine_.registry.Seed({Hive::kLocalMachine, kGraphics, L"HwSchMode"}, 1u);
    machine_.registry.Seed({Hive::kLocalMachine, kKernel, L"ThreadDpcEnable"}, 1u);
    for (const wchar_t* name : {L"SysMain", L"NvTelemetryContainer"}) {
      machine_.services.Seed(name, {name, L"svchost.exe", platform::ServiceStartType::kAuto},
                             platform::ServiceRunState::kRunning);
    }
    if (state == State::kUnsupported) {
      auto tools = machine_.tools.state();
      tools.mm_agent = false;
      machine_.tools.SetState(tools);
      machine_.registry.SeedBinary({Hive::kLocalMachine, kKernel, L"ThreadDpcEnable"});
      machine_.disk_cache.SetDrive(0, {false, true, true, false});
      return;
    }
    machine_.registry.Seed({Hive::kLocalMachine, adapter, L"DriverDesc"},
                           std::wstring(L"NVIDIA GeForce RTX 4070"));
    machine_.registry.Seed({Hive::kLocalMachine, adapter, L"ProviderName"},
                           std::wstring(L"NVIDIA"));
    std::map<std::uint32_t, std::uint32_t> settings;
    for (const GraphicsTweak& tweak : GpuCatalogue()) {
      if (tweak.kind == kGraphicsProfile) settings[tweak.profileSettingId] = 1;
    }
    machine_.driver_profile.Install(settings);
    if (state == State::kFresh) return;
    (void)ApplyCpuTune();
    (void)ApplyGpuConfig();
    (void)ApplyMemory();
    (void)ApplyStorage();
    if (state == State::kApplied) return;
    // Drift: Windows or the user put some values back.
    machine_.registry.Seed({Hive::kLocalMachine, kGraphics, L"HwSchMode"}, 1u);
    machine_.registry.Seed({Hive::kLocalMachine, kKernel, L"ThreadDpcEnable"}, 1u);
    const PowerTweak& first = PpmCatalogue()[0];
    const auto scheme = *machine_.power.ActiveScheme();
    machine_.power.Seed(scheme, first.subgroup, first.setting, platform::PowerSource::kAc, 7);
    auto tools = machine_.tools.state();
    tools.memory_compression = true;
    machine_.tools.SetState(tools);
  }

  Picture Take() {
    Picture p;
    p.registry = machine_.registry.Snapshot();
    p.power = machine_.power.Values();
    p.active = support::GuidText(*machine_.power.ActiveScheme());
    for (const wchar_t* name : {L"SysMain", L"NvTelemetryContainer"}) {
      if (auto view = machine_.services.Find(name)) {
        p.services[name] = {static_cast<std::uint32_t>(view->config.start_type),
                            static_cast<std::uint32_t>(view->status.state)};
      }
    }
    p.profile = machine_.driver_profile.stored();
    const auto tools = machine_.tools.state();
    p.tools = {tools.hibernate,
               tools.disable_delete_notify != 0,
               tools.disable_last_access != 0,
               tools.automatic_managed_pagefile,
               tools.memory_compression,
               tools.system_protection};
    p.restorePoints = machine_.system_restore.point_count();
    for (const auto& [number, drive] : machine_.disk_cache.drives()) {
      p.writeCaches.push_back(drive.write_cache_enabled);
    }
    return p;
  }

  // The value a plan row names, read from the machine now; nullopt for settings that are
  // not values (a tool run, a restore point).
  std::optional<std::wstring> Live(const std::wstring& setting) {
    for (const auto& [prefix, hive] :
         {std::pair{L"HKLM\\", Hive::kLocalMachine}, std::pair{L"HKCU\\", Hive::kCurrentUser}}) {
      if (setting.rfind(prefix, 0) != 0) continue;
      const std::size_t cut = setting.find_last_of(L'\\');
      const platform::RegPath path{hive, setting.substr(5, cut - 5), setting.substr(cut + 1)};
      if (const auto dword = machine_.registry.ReadDword(path)) return std::to_wstring(*dword);
      if (const auto text = machine_.registry.ReadString(path)) return *text;
      return L"(absent)";
    }
    if (setting == L"Active power plan") {
      return support::GuidText(*machine_.power.ActiveScheme());
    }
    if (setting.rfind(L"Power setting ", 0) == 0) {
      const std::wstring guid = setting.substr(14, 36);
      const auto source = setting.find(L"(AC)") != std::wstring::npos ? platform::PowerSource::kAc
                                                                      : platform::PowerSource::kDc;
      const std::wstring scheme = setting.substr(setting.size() - 36);
      for (const auto& [key, value] : machine_.power.Values()) {
        if (std::get<0>(key) == scheme && std::get<2>(key) == guid && std::get<3>(key) == source) {
          return std::to_wstring(value);
        }
      }
      return L"(absent)";
    }
    if (setting.rfind(L"Service ", 0) == 0 && setting.find(L" start type") != std::wstring::npos) {
      const auto view = machine_.services.Find(setting.substr(8, setting.find(L" start type") - 8));
      return std::to_wstring(static_cast<std::uint32_t>(view->config.start_type));
    }
    return std::nullopt;
  }

  std::vector<TweakRow> Apply(const std::wstring& step) {
    RowsFeed feed;
    ScopedFeed bound(&feed);
    if (step == L"ppm") (void)ApplyCpuTune();
    if (step == L"gpu") (void)ApplyGpuConfig();
    if (step == L"memory") (void)ApplyMemory();
    if (step == L"storage") (void)ApplyStorage();
    if (step == L"prepare") (void)ApplyPrepare();
    return feed.rows;
  }
};

struct Case {
  const char* name;
  State state;
};

class StepPlanStates : public StepPlanTest, public ::testing::WithParamInterface<Case> {};

TEST_P(StepPlanStates, ThePlanWritesNothingAndTheApplyDoesWhatItSaid) {
  Prepare(GetParam().state);
  for (const wchar_t* step : {L"prepare", L"ppm", L"gpu", L"memory", L"storage"}) {
    SCOPED_TRACE(testing::Message() << "step " << support::ToUtf8(step));
    const Picture before = Take();
    const std::vector<StepPlan> plans = PlanSteps(Options{}, step);
    ASSERT_EQ(plans.size(), 1u);
    const StepPlan& plan = plans[0];
    ASSERT_FALSE(plan.rows.empty());
    EXPECT_TRUE(Take() == before) << "the plan changed the machine";

    // The values the plan shows as current are the machine's now.
    std::map<std::wstring, std::wstring> planned;
    for (const PlanRow& row : plan.rows) {
      if (const auto live = Live(row.setting); live && !planned.count(row.setting)) {
        EXPECT_TRUE(Shows(row.current, *live))
            << support::ToUtf8(row.setting) << ": " << support::ToUtf8(row.current);
      }
      planned[row.setting] = row.target;
    }

    const std::vector<TweakRow> applied = Apply(step);
    // The same rows, in the same order, failing where the plan said they cannot be done.
    std::vector<std::wstring> planIds;
    std::map<std::wstring, bool> planFailed;
    for (const PlanRow& row : plan.rows) {
      if (planIds.empty() || planIds.back() != row.id) planIds.push_back(row.id);
      planFailed[row.id] = row.status == PlanStatus::kNotSupported;
    }
    std::vector<std::wstring> applyIds;
    for (const TweakRow& row : applied) {
      applyIds.push_back(row.id);
      EXPECT_EQ(planFailed[row.id], row.state == kRowFailed) << support::ToUtf8(row.id);
    }
    if (applied.empty()) {
      EXPECT_EQ(planIds, std::vector<std::wstring>{step});
    } else {
      EXPECT_EQ(planIds, applyIds);
    }
    // Every value the plan said it would write is what the machine holds now.
    for (const PlanRow& row : plan.rows) {
      if (row.status == PlanStatus::kNotSupported) continue;
      if (const auto live = Live(row.setting)) {
        const std::wstring& target = planned[row.setting];
        EXPECT_TRUE(Shows(target, *live))
            << support::ToUtf8(row.setting) << ": " << support::ToUtf8(*live) << " for "
            << support::ToUtf8(target);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Machines, StepPlanStates,
                         ::testing::Values(Case{"fresh", State::kFresh},
                                           Case{"applied", State::kApplied},
                                           Case{"drifted", State::kDrifted},
                                           Case{"unsupported", State::kUnsupported}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StepPlanTest, AFreshMachineShowsTheKernelAndSchedulerChangesAsWaitingForARestart) {
  Prepare(State::kFresh);
  const StepPlan plan = PlanSteps(Options{}, L"gpu")[0];
  std::optional<PlanRow> hags;
  for (const PlanRow& row : plan.rows) {
    if (row.id == L"HAGS") hags = row;
  }
  ASSERT_TRUE(hags);
  EXPECT_EQ(hags->setting, L"HKLM\\SYSTEM\\CurrentControlSet\\Control\\GraphicsDrivers\\HwSchMode");
  EXPECT_EQ(hags->current, L"1");
  EXPECT_EQ(hags->target, L"2");
  EXPECT_EQ(hags->status, PlanStatus::kNeedsRestart);
}

TEST_F(StepPlanTest, AnAppliedStepIsAlreadySetRowByRow) {
  Prepare(State::kApplied);
  const StepPlan plan = PlanSteps(Options{}, L"storage")[0];
  // The power values and SysMain are as the step wants them; the tools it runs cannot be
  // read back, so they stay changes.
  for (const PlanRow& row : plan.rows) {
    if (row.setting.rfind(L"Power setting", 0) == 0 || row.setting.rfind(L"Service", 0) == 0) {
      EXPECT_EQ(row.status, PlanStatus::kAlreadySet) << support::ToUtf8(row.setting);
    }
  }
  EXPECT_EQ(plan.Count(PlanStatus::kNotSupported), 0);
}

TEST_F(StepPlanTest, TheFullPlanHonoursTheSkipSwitchesAndTheCpuRule) {
  Prepare(State::kFresh);
  Options options;
  options.noMemory = true;
  const std::vector<StepPlan> plans = PlanSteps(options, L"");
  std::map<std::wstring, std::wstring> notes;
  for (const StepPlan& plan : plans) notes[plan.step] = plan.note;
  EXPECT_EQ(notes[L"memory"], L"skipped (--no-memory)");
  EXPECT_EQ(notes[L"gpu"], L"");
  // The sim's processor boosts: CPU Tune is not applied by default.
  EXPECT_NE(notes[L"ppm"].find(L"--ppm forces it"), std::wstring::npos);
  options.forcePpm = true;
  for (const StepPlan& plan : PlanSteps(options, L"")) {
    if (plan.step == L"ppm") EXPECT_EQ(plan.note, L"");
  }
}

}  // namespace

namespace {

TEST_F(StepPlanTest, TheConsoleListsEachRowAndTheCountsAndSaysNothingChanged) {
  Prepare(State::kFresh);
  auto tools = machine_.tools.state();
  tools.memory_compression = false;
  machine_.tools.SetState(tools);
  CurrentStepChoice().stepName = L"memory";
  EXPECT_EQ(RunPlanCommand(Options{}), 0);
  EXPECT_TRUE(Has(L"Memory (memory):"));
  EXPECT_TRUE(Has(L"  [needs a restart] system-managed pagefile | wmic.exe computersystem"));
  EXPECT_TRUE(Has(L"  [already set] memory compression | memory compression | "));
  EXPECT_TRUE(Has(L"  0 change, 1 already set, 0 not supported here, 1 needs a restart."));
  EXPECT_TRUE(Has(L"Nothing was changed: this is what the steps would do."));
  // The timer's period, before any measurement.
  CurrentStepChoice().stepName = L"timer";
  EXPECT_EQ(RunPlanCommand(Options{}), 0);
  EXPECT_TRUE(
      Has(L"  [change] period the service holds | Timer period | (not installed)  \u2192  "
          L"needs a measurement"));
  CurrentStepChoice() = StepChoice{};
}

}  // namespace
