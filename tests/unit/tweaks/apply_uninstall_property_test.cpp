// The property the backups exist for: apply every tuning step on a random machine, with
// maintenance passes (a step's repair ending with the stronger fix, or the guard at boot)
// and drift back to the machine's own values interleaved in random order, with faults and
// cancellations injected anywhere, then uninstall, half the time first with
// faults of its own (what a failed restore leaves, a second uninstall puts back); every
// value is back to what it was. Not compared, because uninstall does not revert them: the
// per-user copies of the GPU values, hibernate, TRIM, last access, the pagefile, the disks'
// write cache, the visibility of unhidden power settings, power schemes the plan switch
// added, values that did not exist before (nothing was recorded for them, so they hold
// their target), and the window's per-user settings (a step restore leaves the step off
// there).
//
// VELTRANE_PROPERTY_MACHINES and VELTRANE_PROPERTY_FIRST_SEED run a longer or other series
// (the count is split over the four shards).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <span>
#include <tuple>

#include "app/step_restore.h"
#include "app/thread_context.h"
#include "app/uninstall_flow.h"
#include "faulty_ports.h"
#include "health/hardening.h"
#include "health/startup_guard.h"
#include "platform/sim/sim_machine.h"
#include "support/guid_parse.h"
#include "tweaks/cpu_tune.h"
#include "tweaks/gpu_catalogue.h"
#include "tweaks/gpu_config.h"
#include "tweaks/gpu_probe.h"
#include "tweaks/ppm_catalogue.h"
#include "tweaks/small_step_catalogue.h"
#include "tweaks/small_steps.h"
#include "unit/app/recording_feed.h"

namespace {

using platform::PowerSource;

std::uint32_t EnvNumber(const char* name, std::uint32_t fallback) {
  const char* text = std::getenv(name);
  return text != nullptr ? static_cast<std::uint32_t>(std::strtoul(text, nullptr, 10)) : fallback;
}

// A feed that starts answering "cancelled" after a number of polls.
class CancellingFeed : public RecordingFeed {
 public:
  explicit CancellingFeed(int after) : after_(after) {}
  bool IsCancelled() override { return ++polls_ > after_; }

 private:
  int after_;
  int polls_ = 0;
};

std::wstring Format4(std::uint32_t index) {
  wchar_t text[8];
  std::swprintf(text, 8, L"%04u", index);
  return text;
}

struct Adapter {
  const wchar_t* provider;
  const wchar_t* description;
  std::uint32_t vendor;
};
constexpr Adapter kAdapters[] = {
    {L"NVIDIA", L"NVIDIA GeForce RTX 4070", kVendorNvidia},
    {L"Advanced Micro Devices, Inc.", L"AMD Radeon RX 7800 XT", kVendorAmd},
    {L"Intel Corporation", L"Intel(R) UHD Graphics 770", kAnyVendor},
};

class Machine {
 public:
  explicit Machine(std::uint32_t seed)
      : rng_(seed),
        dice_(rng_),
        registry_(sim_.registry, dice_),
        power_(sim_.power, dice_),
        system_(SystemWith(sim_, registry_, power_)) {
    sim_.tools.Install();
  }

  platform::SimMachine& sim() { return sim_; }
  platform::System& system() { return system_; }
  std::mt19937& rng() { return rng_; }
  FaultDice& dice() { return dice_; }
  bool Coin(double p) { return std::uniform_real_distribution<>(0, 1)(rng_) < p; }
  std::uint32_t Pick(std::uint32_t below) {
    return std::uniform_int_distribution<std::uint32_t>(0, below - 1)(rng_);
  }

 private:
  platform::SimMachine sim_;
  std::mt19937 rng_;
  FaultDice dice_;
  FaultyRegistry registry_;
  FaultyPower power_;
  platform::System system_;
};

// A registry value that is there, absent, or of another type.
void SeedValue(Machine& m, const platform::RegPath& path) {
  const std::uint32_t kind = m.Pick(5);
  if (kind < 2) m.sim().registry.Seed(path, m.Pick(10));
  if (kind == 4) m.sim().registry.SeedBinary(path);
}

void SeedPower(Machine& m) {
  auto& power = m.sim().power;
  if (m.Coin(0.25)) power.RemoveScheme(platform::SimPower::kUltimatePerformance);
  auto tools = m.sim().tools.state();
  tools.ultimate_template = m.Coin(0.5);
  tools.mm_agent = m.Coin(0.85);
  tools.memory_compression = m.Coin(0.5);
  m.sim().tools.SetState(tools);
  const auto schemes = power.EnumerateSchemes().schemes;
  (void)power.SetActiveScheme(schemes[m.Pick(static_cast<std::uint32_t>(schemes.size()))]);
  for (auto catalogue : {PpmCatalogue(), StoragePowerCatalogue()}) {
    for (const PowerTweak& tweak : catalogue) {
      if (m.Coin(0.2)) power.Hide(tweak.subgroup, tweak.setting);
      for (const support::Guid& scheme : schemes) {
        for (PowerSource source : {PowerSource::kAc, PowerSource::kDc}) {
          if (m.Coin(0.8)) power.Seed(scheme, tweak.subgroup, tweak.setting, source, m.Pick(101));
        }
      }
    }
  }
}

void SeedGraphics(Machine& m) {
  auto& sim = m.sim();
  bool nvidia = false;
  std::uint32_t index = 0;
  for (std::uint32_t n = m.Pick(4); n > 0; --n) {
    index += 1 + m.Pick(2);
    const Adapter& adapter = kAdapters[m.Pick(3)];
    const std::wstring key = std::wstring(kDisplayClassKey) + L"\\" + Format4(index);
    sim.registry.Seed({platform::Hive::kLocalMachine, key, L"DriverDesc"}, adapter.description);
    sim.registry.Seed({platform::Hive::kLocalMachine, key, L"ProviderName"}, adapter.provider);
    nvidia = nvidia || adapter.vendor == kVendorNvidia;
    for (const GraphicsTweak& tweak : GpuCatalogue()) {
      if (tweak.perAdapter) SeedValue(m, {platform::Hive::kLocalMachine, key, tweak.valueName});
    }
  }
  for (const GraphicsTweak& tweak : GpuCatalogue()) {
    if (tweak.kind == kGraphicsRegistry && !tweak.perAdapter) {
      SeedValue(m, {platform::Hive::kLocalMachine, tweak.keyPath, tweak.valueName});
    }
  }
  SeedValue(m,
            {platform::Hive::kLocalMachine,
             L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\kernel", L"ThreadDpcEnable"});
  if (nvidia && m.Coin(0.7)) {
    std::map<std::uint32_t, std::uint32_t> settings;
    for (const GraphicsTweak& tweak : GpuCatalogue()) {
      if (tweak.kind == kGraphicsProfile) settings[tweak.profileSettingId] = m.Pick(4);
    }
    sim.driver_profile.Install(settings);
  }
  for (const wchar_t* name : {L"SysMain", L"NvTelemetryContainer"}) {
    if (m.Coin(0.3)) continue;
    const std::uint32_t start = 2 + m.Pick(3);
    sim.services.Seed(name, {name, L"svchost.exe", static_cast<platform::ServiceStartType>(start)},
                      platform::ServiceRunState::kRunning);
  }
}

void InjectFaults(Machine& m) {
  m.dice().rate = std::vector<double>{0.0, 0.0, 0.01, 0.04, 0.15}[m.Pick(5)];
  for (const wchar_t* needle :
       {L"/setacvalueindex", L"/setdcvalueindex", L"/setactive e9", L"/setactive 8c",
        L"/duplicatescheme", L"-h off", L"DisableDeleteNotify", L"Get-MMAgent", L"Disable-MMAgent",
        L"AutomaticManagedPagefile=True"}) {
    if (m.Coin(0.1)) m.sim().tools.FailCommand(needle, 1, m.Coin(0.5) ? 0 : 30000);
  }
  auto& services = m.sim().services;
  if (m.Coin(0.15))
    services.FailNext(platform::ServiceOp::kChangeConfig, support::ErrorCode::kAccessDenied);
  if (m.Coin(0.1))
    services.FailNext(platform::ServiceOp::kQueryConfig, support::ErrorCode::kFailed);
  if (m.Coin(0.05))
    services.FailNext(platform::ServiceOp::kOpen, support::ErrorCode::kAccessDenied);
  auto& profile = m.sim().driver_profile;
  if (m.Coin(0.1)) profile.FailNext(platform::ProfileOp::kSet, support::ErrorCode::kFailed);
  if (m.Coin(0.1)) profile.FailNext(platform::ProfileOp::kGet, support::ErrorCode::kFailed);
  if (m.Coin(0.05)) profile.FailNext(platform::ProfileOp::kOpen, support::ErrorCode::kFailed);
  if (m.Coin(0.05)) profile.FailNext(platform::ProfileOp::kSave, support::ErrorCode::kFailed);
}

// Faults on the way back. A restore that fails must keep the product key and its records,
// so that a later uninstall still brings every value back.
void InjectUninstallFaults(Machine& m) {
  m.dice().rate = std::vector<double>{0.0, 0.01, 0.04, 0.15}[m.Pick(4)];
  for (const wchar_t* needle : {L"/setactive", L"Enable-MMAgent", L"DisableDeleteNotify"}) {
    if (m.Coin(0.1)) m.sim().tools.FailCommand(needle, 1, 0);
  }
  if (m.Coin(0.15)) {
    m.sim().services.FailNext(platform::ServiceOp::kChangeConfig,
                              support::ErrorCode::kAccessDenied);
  }
  if (m.Coin(0.1)) {
    m.sim().driver_profile.FailNext(platform::ProfileOp::kSet, support::ErrorCode::kFailed);
  }
}

void ClearFaults(Machine& m) {
  m.dice().armed = false;
  m.sim().tools.ClearFailures();
  m.sim().services.ClearFaults();
  m.sim().driver_profile.ClearFaults();
}

struct Picture {
  std::map<std::wstring, std::wstring> registry;
  std::map<std::tuple<std::wstring, std::wstring, std::wstring, PowerSource>, std::uint32_t> power;
  std::wstring active;
  std::map<std::wstring, std::uint32_t> startTypes;
  std::map<std::uint32_t, std::uint32_t> profile;
  bool compression = false;
};

using Work = std::function<void()>;

// Windows puts some values back the way the machine had them: a plan reset, an update that
// re-enables a service.
void DriftBack(Machine& m, const Picture& before) {
  auto& sim = m.sim();
  for (const auto& [key, value] : before.power) {
    if (!m.Coin(0.1)) continue;
    sim.power.Seed(*support::ParseGuid(std::get<0>(key)), *support::ParseGuid(std::get<1>(key)),
                   *support::ParseGuid(std::get<2>(key)), std::get<3>(key), value);
  }
  for (const auto& [name, start] : before.startTypes) {
    if (!m.Coin(0.3)) continue;
    auto manager = sim.services.OpenManager(platform::manager_access::kConnect);
    auto service = sim.services.Open(**manager, name, platform::service_access::kChangeConfig);
    if (service) (void)sim.services.ChangeStartType(**service, start);
  }
}

// One maintenance pass: the repair re-runs the owning step and, for a check that drifted
// again, ends with the stronger fix; or the guard's run at boot.
void MaintainPass(Machine& m, const std::vector<Work>& steps) {
  static constexpr const wchar_t* kKeys[] = {L"ppm", L"gpu", L"memory", L"storage", L"timer"};
  if (m.Coin(0.2)) {
    (void)RunStartupGuard();
    return;
  }
  const std::uint32_t area = m.Pick(5);
  if (area < steps.size() && m.Coin(0.5)) steps[area]();
  HardenStep(kKeys[area]);
}

void ApplyEverything(Machine& m, const Picture& before) {
  std::optional<CancellingFeed> feed;
  if (m.Coin(0.2)) feed.emplace(static_cast<int>(m.Pick(80)));
  ScopedFeed bound(feed ? &*feed : nullptr);
  const std::vector<Work> steps{[] { (void)ApplyCpuTune(); }, [] { (void)ApplyGpuConfig(); },
                                [] { (void)ApplyMemory(); }, [] { (void)ApplyStorage(); }};
  std::vector<Work> work = steps;
  for (std::uint32_t n = m.Pick(4); n > 0; --n) work.push_back([&] { MaintainPass(m, steps); });
  for (std::uint32_t n = m.Pick(3); n > 0; --n) work.push_back([&] { DriftBack(m, before); });
  std::shuffle(work.begin(), work.end(), m.rng());
  for (const Work& w : work) w();
}

Picture Take(platform::SimMachine& sim) {
  Picture p;
  p.registry = sim.registry.Snapshot();
  p.power = sim.power.Values();
  p.active = support::GuidText(*sim.power.ActiveScheme());
  for (const wchar_t* name : {L"SysMain", L"NvTelemetryContainer"}) {
    if (auto view = sim.services.Find(name)) {
      p.startTypes[name] = static_cast<std::uint32_t>(view->config.start_type);
    }
  }
  p.profile = sim.driver_profile.stored();
  p.compression = sim.tools.state().memory_compression;
  return p;
}

std::string ToNarrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

bool Excluded(std::wstring path) {
  for (wchar_t& c : path) c = static_cast<wchar_t>(std::towlower(c));
  for (const wchar_t* prefix :
       {L"hkcu\\software\\veltrane\\monitor\\",
        L"hkcu\\software\\microsoft\\windows\\currentversion\\gamedvr\\appcaptureenabled",
        L"hkcu\\software\\microsoft\\gamebar\\autogamemodeenabled",
        L"hklm\\system\\currentcontrolset\\control\\power\\powersettings\\"}) {
    if (path.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

std::optional<std::uint32_t> PowerTarget(const std::wstring& setting) {
  for (auto catalogue : {PpmCatalogue(), StoragePowerCatalogue()}) {
    for (const PowerTweak& tweak : catalogue) {
      if (support::GuidText(tweak.setting) == setting) return tweak.target;
    }
  }
  return std::nullopt;
}

std::optional<std::uint32_t> ProfileTarget(std::uint32_t id) {
  for (const GraphicsTweak& tweak : GpuCatalogue()) {
    if (tweak.kind == kGraphicsProfile && tweak.profileSettingId == id) return tweak.value;
  }
  return std::nullopt;
}

// Returns how many power values it compared.
int ExpectSame(const Picture& before, const Picture& after,
               const std::set<std::wstring>& oldSchemes) {
  int compared = 0;
  std::map<std::wstring, std::wstring> was, is;
  for (const auto& [k, v] : before.registry)
    if (!Excluded(k)) was[k] = v;
  for (const auto& [k, v] : after.registry)
    if (!Excluded(k)) is[k] = v;
  for (const auto& [k, v] : was) EXPECT_EQ(is.count(k) ? is[k] : L"(absent)", v) << ToNarrow(k);
  for (const auto& [k, v] : is) EXPECT_TRUE(was.count(k)) << ToNarrow(k) << " = " << ToNarrow(v);
  EXPECT_EQ(after.active, before.active);
  for (const auto& [key, value] : after.power) {
    if (!oldSchemes.count(std::get<0>(key))) continue;
    ++compared;
    const auto it = before.power.find(key);
    if (it != before.power.end()) {
      EXPECT_EQ(value, it->second) << std::get<2>(key).c_str();
    } else {
      EXPECT_EQ(std::optional<std::uint32_t>(value), PowerTarget(std::get<2>(key)));
    }
  }
  EXPECT_EQ(after.startTypes, before.startTypes);
  for (const auto& [id, value] : after.profile) {
    const auto it = before.profile.find(id);
    EXPECT_EQ(value, it != before.profile.end() ? it->second : ProfileTarget(id).value_or(~0u));
  }
  EXPECT_EQ(after.compression, before.compression);
  return compared;
}

void SeedMachine(Machine& m) {
  CurrentThreadContext().dwellEnabled = false;
  SeedPower(m);
  SeedGraphics(m);
}

std::set<std::wstring> SchemesOf(platform::SimMachine& sim) {
  // Held by value: a range-for over a member of the returned temporary reads freed memory.
  const auto schemes = sim.power.EnumerateSchemes().schemes;
  std::set<std::wstring> texts;
  for (const auto& scheme : schemes) texts.insert(support::GuidText(scheme));
  return texts;
}

// The fixed series, seeds 1 to 1000, in four shards so that they run side by side.
constexpr std::uint32_t kShards = 4;

class ApplyUninstallProperty : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(ApplyUninstallProperty, EveryRecordedValueComesBack) {
  const std::uint32_t count = EnvNumber("VELTRANE_PROPERTY_MACHINES", 1000) / kShards;
  const std::uint32_t first = EnvNumber("VELTRANE_PROPERTY_FIRST_SEED", 1) + GetParam() * count;
  int keptAfterFailedRestore = 0;
  int withoutUltimate = 0;
  for (std::uint32_t seed = first; seed < first + count; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    Machine m(seed);
    platform::ScopedSystem guard(m.system());
    SeedMachine(m);
    const Picture before = Take(m.sim());
    const std::set<std::wstring> oldSchemes = SchemesOf(m.sim());
    withoutUltimate +=
        oldSchemes.count(support::GuidText(platform::SimPower::kUltimatePerformance)) ? 0 : 1;
    InjectFaults(m);
    m.dice().armed = true;
    ApplyEverything(m, before);
    if (m.Coin(0.3)) ApplyEverything(m, before);
    ClearFaults(m);

    if (m.Coin(0.5)) {
      InjectUninstallFaults(m);
      m.dice().armed = true;
      (void)UninstallTimerService();
      ClearFaults(m);
      if (m.sim().registry.KeyExists(platform::Hive::kLocalMachine, L"SOFTWARE\\Veltrane")) {
        ++keptAfterFailedRestore;
      }
    }
    ASSERT_TRUE(UninstallTimerService());
    EXPECT_FALSE(m.sim().registry.KeyExists(platform::Hive::kLocalMachine, L"SOFTWARE\\Veltrane"));
    EXPECT_GT(ExpectSame(before, Take(m.sim()), oldSchemes), 0);
    if (::testing::Test::HasFailure()) {
      const auto log = m.sim().files.ReadAll(L"C:\\ProgramData\\Veltrane\\Veltrane.log");
      ADD_FAILURE() << (log ? std::string(log->begin(), log->end()) : std::string());
      break;
    }
  }
  if (count >= 100) {
    // The faulty uninstalls really met failing restores, not only faults nothing noticed.
    EXPECT_GT(keptAfterFailedRestore, 0);
    // Some machines come without the Ultimate Performance scheme, as some editions do.
    EXPECT_GT(withoutUltimate, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, ApplyUninstallProperty, ::testing::Range(0u, kShards));

// The tuning steps --restore takes one by one.
constexpr const wchar_t* kRestorable[] = {L"ppm", L"gpu", L"memory", L"storage"};

bool InCatalogue(std::span<const PowerTweak> catalogue, const std::wstring& setting) {
  for (const PowerTweak& tweak : catalogue) {
    if (support::GuidText(tweak.setting) == setting) return true;
  }
  return false;
}

// What belongs to one step in a picture: the values it writes and its records.
std::wstring Slice(const Picture& p, const std::wstring& step) {
  std::set<std::wstring> records;
  for (std::wstring name : StepRecordNames(step)) {
    for (wchar_t& c : name) c = static_cast<wchar_t>(std::towlower(c));
    records.insert(L"hklm\\software\\veltrane\\" + name);
  }
  std::wstring text;
  for (const auto& [folded, value] : p.registry) {
    std::wstring key = folded;
    for (wchar_t& c : key) c = static_cast<wchar_t>(std::towlower(c));
    const bool record = key.rfind(L"hklm\\software\\veltrane\\", 0) == 0;
    const bool dpc = key.find(L"threaddpcenable") != std::wstring::npos;
    const bool graphics = !record && !dpc && !Excluded(key);
    if (records.count(key) || (step == L"ppm" && dpc) || (step == L"gpu" && graphics)) {
      text += key + L"=" + value + L";";
    }
  }
  for (const auto& [key, value] : p.power) {
    const std::wstring& setting = std::get<2>(key);
    if ((step == L"ppm" && InCatalogue(PpmCatalogue(), setting)) ||
        (step == L"storage" && InCatalogue(StoragePowerCatalogue(), setting))) {
      text += std::get<0>(key) + setting + L"=" + std::to_wstring(value) + L";";
    }
  }
  if (step == L"ppm") text += L"active=" + p.active;
  for (const auto& [name, start] : p.startTypes) {
    if ((step == L"storage" && name == L"SysMain") ||
        (step == L"gpu" && name == L"NvTelemetryContainer")) {
      text += name + L"=" + std::to_wstring(start) + L";";
    }
  }
  if (step == L"gpu") {
    for (const auto& [id, value] : p.profile)
      text += std::to_wstring(id) + L"=" + std::to_wstring(value);
  }
  if (step == L"memory") text += p.compression ? L"compression on" : L"compression off";
  return text;
}

// The entries of one slice that the other lacks, both ways; empty when they are the same.
std::string Difference(const std::wstring& now, const std::wstring& was) {
  const auto entries = [](const std::wstring& text) {
    std::set<std::wstring> set;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find(L';', start)) != std::wstring::npos; start = end + 1) {
      set.insert(text.substr(start, end - start));
    }
    set.insert(text.substr(start));
    return set;
  };
  const auto a = entries(now), b = entries(was);
  std::string out;
  for (const auto& e : a)
    if (!b.count(e)) out += "+" + ToNarrow(e) + " ";
  for (const auto& e : b)
    if (!a.count(e)) out += "-" + ToNarrow(e) + " ";
  return out;
}

void ApplyNamed(const std::wstring& step) {
  if (step == L"ppm") (void)ApplyCpuTune();
  if (step == L"gpu") (void)ApplyGpuConfig();
  if (step == L"memory") (void)ApplyMemory();
  if (step == L"storage") (void)ApplyStorage();
}

// Each machine here does more than an uninstall, so the series is cut finer.
constexpr std::uint32_t kRestoreShards = 8;

class RestoreStepsProperty : public ::testing::TestWithParam<std::uint32_t> {};

// Apply everything, restore some steps one at a time in a random order (faults on both
// sides), apply some again, uninstall: every value is back, and no single restore touched
// another step's values or records.
TEST_P(RestoreStepsProperty, EachRestoreKeepsToItsStepAndUninstallStillBringsAllBack) {
  const std::uint32_t count = EnvNumber("VELTRANE_PROPERTY_MACHINES", 1000) / kRestoreShards;
  const std::uint32_t first = EnvNumber("VELTRANE_PROPERTY_FIRST_SEED", 1) + GetParam() * count;
  int restored = 0;
  int failed = 0;
  for (std::uint32_t seed = first; seed < first + count; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    Machine m(seed);
    platform::ScopedSystem guard(m.system());
    SeedMachine(m);
    const Picture before = Take(m.sim());
    const std::set<std::wstring> oldSchemes = SchemesOf(m.sim());
    InjectFaults(m);
    m.dice().armed = true;
    ApplyEverything(m, before);
    ClearFaults(m);

    std::vector<std::wstring> order(std::begin(kRestorable), std::end(kRestorable));
    std::shuffle(order.begin(), order.end(), m.rng());
    order.resize(m.Pick(static_cast<std::uint32_t>(order.size()) + 1));
    for (const std::wstring& step : order) {
      if (m.Coin(0.3)) {
        InjectUninstallFaults(m);
        m.dice().armed = true;
      }
      const Picture was = Take(m.sim());
      const RestoreOutcome outcome = RestoreStep(step);
      ClearFaults(m);
      restored += outcome == RestoreOutcome::kRestored ? 1 : 0;
      failed += outcome == RestoreOutcome::kFailed ? 1 : 0;
      const Picture is = Take(m.sim());
      for (const wchar_t* other : kRestorable) {
        if (other == step) continue;
        EXPECT_EQ(Difference(Slice(is, other), Slice(was, other)), "")
            << "restoring " << ToNarrow(step) << " changed " << ToNarrow(other);
      }
      if (m.Coin(0.3)) ApplyNamed(order[m.Pick(static_cast<std::uint32_t>(order.size()))]);
    }

    ASSERT_TRUE(UninstallTimerService());
    EXPECT_FALSE(m.sim().registry.KeyExists(platform::Hive::kLocalMachine, L"SOFTWARE\\Veltrane"));
    (void)ExpectSame(before, Take(m.sim()), oldSchemes);
    if (::testing::Test::HasFailure()) break;
  }
  if (count >= 100) {
    EXPECT_GT(restored, 0);
    EXPECT_GT(failed, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RestoreStepsProperty, ::testing::Range(0u, kRestoreShards));

}  // namespace
