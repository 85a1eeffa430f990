// The hand-off between copies: which copy opens, what is replaced, where startup points,
// with copies modelled as sim apps that close when asked.
#include "update/take_over.h"

#include <gtest/gtest.h>

#include "service/service_control.h"
#include "unit/app/sim_fixture.h"

namespace {

using platform::FileVersion;
using platform::SimFiles;

constexpr wchar_t kInstalled[] = L"C:\\Program Files\\Veltrane\\Veltrane.exe";
constexpr wchar_t kDownloaded[] = L"C:\\Users\\Player\\Downloads\\Veltrane.exe";
constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// What a GUI copy does with "Veltrane.Replace": closes, says nothing and stays (hung),
// or answers that it stays because its steps run.
enum class OnReplace { kCloses, kStays, kRefuses };

// A GUI copy: a window that takes "Veltrane.Replace" as `behaviour` says; every message
// it gets lands in `received`.
void RegisterGuiOn(platform::SimMachine& machine, std::vector<std::wstring>& received,
                   OnReplace behaviour) {
  machine.processes.RegisterApp(
      L"Veltrane.exe", [&machine, &received, behaviour](std::uint32_t id, const std::wstring&) {
        platform::SimDesktop::Window window;
        window.process_id = id;
        const auto handle = machine.desktop.AddWindow(window);
        machine.desktop.SetAnswering(
            handle, [&machine, &received, id, behaviour](const auto& message) -> std::uint64_t {
              received.push_back(message.name);
              if (message.name != L"Veltrane.Replace") return 0;
              if (behaviour == OnReplace::kCloses) machine.processes.Exit(id, 0);
              return behaviour == OnReplace::kRefuses
                         ? static_cast<std::uint64_t>(update::ReplaceAnswer::kRefused)
                         : 0;
            });
      });
}

// This copy in the download folder, and the installed copy running in the tray; the
// running copy's process id.
std::uint32_t SeedCopiesOn(platform::SimMachine& machine, FileVersion self, FileVersion installed) {
  machine.files.Seed(kInstalled, SimFiles::VersionedBytes(installed));
  machine.files.Seed(kDownloaded, SimFiles::VersionedBytes(self));
  machine.environment.SetExecutablePath(kDownloaded);
  return machine.processes.Start(L"\"" + std::wstring(kInstalled) + L"\"", L"", false).value_or(0);
}

class TakeOverTest : public SimMachineTest {
 protected:
  void RegisterGui(OnReplace behaviour) { RegisterGuiOn(machine_, received_, behaviour); }
  void SeedCopies(FileVersion self, FileVersion installed) {
    ASSERT_NE(SeedCopiesOn(machine_, self, installed), 0u);
  }
  void SeedService(const std::wstring& exe) {
    machine_.services.Seed(L"Veltrane", {L"Veltrane", L"\"" + exe + L"\" --service"},
                           platform::ServiceRunState::kRunning);
  }
  std::wstring ServicePath() {
    auto manager = machine_.services.OpenManager(platform::manager_access::kConnect);
    auto service =
        machine_.services.Open(**manager, L"Veltrane", platform::service_access::kQueryConfig);
    return machine_.services.QueryConfig(**service)->binary_path;
  }
  std::vector<std::wstring> received_;
};

TEST_F(TakeOverTest, NewerDownloadReplacesTheOlderInstalledCopy) {
  RegisterGui(OnReplace::kCloses);
  SeedService(kInstalled);
  machine_.registry.WriteString({platform::Hive::kCurrentUser, kRunKey, L"Veltrane"},
                                L"\"C:\\Program Files\\Veltrane\\Veltrane.exe\"");
  SeedCopies({2, 10, 2, 0}, {2, 10, 1, 0});
  EXPECT_FALSE(update::TakeOverFromOtherCopies(L"--tray"));
  ASSERT_FALSE(received_.empty()) << support::ToUtf8(Log());
  EXPECT_EQ(received_.front(), L"Veltrane.Replace");
  EXPECT_EQ(*machine_.files.ReadAll(kInstalled), SimFiles::VersionedBytes({2, 10, 2, 0}));
  EXPECT_EQ(*machine_.files.ReadAll(std::wstring(kInstalled) + L".old"),
            SimFiles::VersionedBytes({2, 10, 1, 0}));
  EXPECT_EQ(ServicePath(), L"\"C:\\Program Files\\Veltrane\\Veltrane.exe\" --service");
  EXPECT_EQ(machine_.processes.started().back(),
            L"\"C:\\Program Files\\Veltrane\\Veltrane.exe\" --tray");
  const std::wstring log = Log();
  EXPECT_NE(log.find(L"Closed the older Veltrane so this version can take over."),
            std::wstring::npos);
  EXPECT_NE(log.find(L"Installed this Veltrane over the previous copy."), std::wstring::npos);
  EXPECT_NE(log.find(L"Opening the installed Veltrane."), std::wstring::npos);
}

TEST_F(TakeOverTest, DecisionTable) {
  struct Case {
    const char* name;
    FileVersion self;
    FileVersion installed;
    const wchar_t* user_run;  // an executable the user's Run value names, with v9.0
    bool lock_installed;
    bool opens_here;
    const wchar_t* started;  // the last command line started; nullptr for none
    const wchar_t* service_after;
    const wchar_t* log_line;
  };
  const Case kCases[] = {
      {"older copy opens the newer installed one",
       {2, 10, 0, 0},
       {2, 10, 1, 0},
       nullptr,
       false,
       false,
       L"\"C:\\Program Files\\Veltrane\\Veltrane.exe\" --x",
       L"\"C:\\Program Files\\Veltrane\\Veltrane.exe\" --service",
       L"A newer Veltrane is installed. Opening that copy."},
      // The user's Run value is anyone's to write: it is never started elevated.
      {"newer file in the user's Run value is ignored",
       {2, 10, 1, 0},
       {2, 10, 1, 0},
       L"C:\\Users\\Player\\AppData\\Roaming\\Veltrane.exe",
       false,
       false,
       L"\"C:\\Program Files\\Veltrane\\Veltrane.exe\" --x",
       L"\"C:\\Program Files\\Veltrane\\Veltrane.exe\" --service",
       L"Installed this Veltrane over the previous copy."},
      // Startup never names a file outside the install folder: it stays as it was.
      {"locked installed copy leaves startup as it was",
       {2, 10, 2, 0},
       {2, 10, 1, 0},
       nullptr,
       true,
       true,
       nullptr,
       L"\"C:\\Program Files\\Veltrane\\Veltrane.exe\" --service",
       L"Could not replace the installed copy. Startup stays as it was. Could not move the "
       L"current executable aside (error 5)."},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    platform::SimMachine machine;
    platform::ScopedSystem scoped(machine.system());
    machine.processes.RegisterApp(L"Veltrane.exe", [](std::uint32_t, const std::wstring&) {});
    machine.files.Seed(kInstalled, SimFiles::VersionedBytes(c.installed));
    machine.files.Seed(kDownloaded, SimFiles::VersionedBytes(c.self));
    machine.environment.SetExecutablePath(kDownloaded);
    machine.services.Seed(L"Veltrane",
                          {L"Veltrane", L"\"" + std::wstring(kInstalled) + L"\" --service"},
                          platform::ServiceRunState::kStopped);
    if (c.user_run != nullptr) {
      machine.files.Seed(c.user_run, SimFiles::VersionedBytes({9, 0, 0, 0}));
      machine.registry.WriteString({platform::Hive::kCurrentUser, kRunKey, L"Veltrane"},
                                   L"\"" + std::wstring(c.user_run) + L"\"");
    }
    if (c.lock_installed)
      machine.files.FailNext(platform::FileOp::kMove, support::ErrorCode::kAccessDenied);
    EXPECT_EQ(update::TakeOverFromOtherCopies(L"--x"), c.opens_here);
    const auto started = machine.processes.started();
    EXPECT_EQ(started.empty() ? L"<none>" : started.back(), c.started ? c.started : L"<none>");
    auto manager = machine.services.OpenManager(platform::manager_access::kConnect);
    auto service =
        machine.services.Open(**manager, L"Veltrane", platform::service_access::kQueryConfig);
    EXPECT_EQ(machine.services.QueryConfig(**service)->binary_path, c.service_after);
    const auto log = machine.files.ReadAll(L"C:\\ProgramData\\Veltrane\\Veltrane.log");
    ASSERT_TRUE(log.ok());
    EXPECT_NE(support::FromUtf8(*log).find(c.log_line), std::wstring::npos)
        << support::ToUtf8(support::FromUtf8(*log));
  }
}

// The service is stopped only to swap its file; whether the swap worked or not, it runs
// again afterwards, and one that was stopped is left so.
TEST(TakeOverServiceTest, TimerServiceStoppedForTheSwapRunsAgain) {
  struct Case {
    const char* name;
    platform::ServiceRunState before;
    bool replace_refused;
    platform::ServiceRunState after;
  };
  const Case kCases[] = {
      {"replaced", platform::ServiceRunState::kRunning, false, platform::ServiceRunState::kRunning},
      {"replace refused", platform::ServiceRunState::kRunning, true,
       platform::ServiceRunState::kRunning},
      {"not running before", platform::ServiceRunState::kStopped, false,
       platform::ServiceRunState::kStopped},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    platform::SimMachine machine;
    platform::ScopedSystem scoped(machine.system());
    machine.processes.RegisterApp(L"Veltrane.exe", [](std::uint32_t, const std::wstring&) {});
    machine.files.Seed(kInstalled, SimFiles::VersionedBytes({2, 10, 1, 0}));
    machine.files.Seed(kDownloaded, SimFiles::VersionedBytes({2, 10, 2, 0}));
    machine.environment.SetExecutablePath(kDownloaded);
    machine.services.Seed(
        L"Veltrane", {L"Veltrane", L"\"" + std::wstring(kInstalled) + L"\" --service"}, c.before);
    if (c.replace_refused)
      machine.files.FailNext(platform::FileOp::kMove, support::ErrorCode::kAccessDenied);
    (void)update::TakeOverFromOtherCopies(L"");
    EXPECT_EQ(*machine.files.ReadAll(kInstalled),
              SimFiles::VersionedBytes(c.replace_refused ? FileVersion{2, 10, 1, 0}
                                                         : FileVersion{2, 10, 2, 0}));
    EXPECT_EQ(machine.services.Find(L"Veltrane")->status.state, c.after);
  }
}

TEST_F(TakeOverTest, SameVersionShowsTheFirstAndExits) {
  RegisterGui(OnReplace::kCloses);
  SeedService(kInstalled);
  SeedCopies({2, 10, 1, 0}, {2, 10, 1, 0});
  EXPECT_FALSE(update::TakeOverFromOtherCopies(L""));
  EXPECT_EQ(received_, (std::vector<std::wstring>{L"Veltrane.Show"}));
  EXPECT_FALSE(machine_.files.Exists(std::wstring(kInstalled) + L".old"));
  // The download was not put in place, so the service keeps the installed copy.
  EXPECT_EQ(ServicePath(), L"\"C:\\Program Files\\Veltrane\\Veltrane.exe\" --service");
}

TEST_F(TakeOverTest, StubbornOlderCopyIsEndedOrLeft) {
  RegisterGui(OnReplace::kStays);
  SeedCopies({2, 10, 2, 0}, {2, 10, 1, 0});
  // Terminated after the two seconds of asking; then this copy installs and opens it.
  EXPECT_FALSE(update::TakeOverFromOtherCopies(L""));
  EXPECT_EQ(*machine_.files.ReadAll(kInstalled), SimFiles::VersionedBytes({2, 10, 2, 0}));
  EXPECT_NE(Log().find(L"Closed the older Veltrane"), std::wstring::npos);
}

// An older copy that answers it stays (its steps run) is never ended: this copy leaves it
// in place, brings it forward and exits. One that says nothing is ended after 2 s.
TEST(TakeOverRefusalTest, OlderCopyThatRefusesIsNeverEnded) {
  struct Case {
    const char* name;
    OnReplace older;
    bool older_runs_after;
    FileVersion installed_after;
    const wchar_t* log_line;
  };
  const Case kCases[] = {
      {"closes", OnReplace::kCloses, false, {2, 10, 2, 0}, L"Closed the older Veltrane"},
      {"stays silent: ended", OnReplace::kStays, false, {2, 10, 2, 0}, L"Closed the older"},
      {"refuses: left",
       OnReplace::kRefuses,
       true,
       {2, 10, 1, 0},
       L"An older Veltrane is still running. This copy left it in place."},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    platform::SimMachine machine;
    platform::ScopedSystem scoped(machine.system());
    std::vector<std::wstring> received;
    RegisterGuiOn(machine, received, c.older);
    const std::uint32_t older = SeedCopiesOn(machine, {2, 10, 2, 0}, {2, 10, 1, 0});
    EXPECT_FALSE(update::TakeOverFromOtherCopies(L""));
    EXPECT_EQ(machine.processes.IsRunning(older), c.older_runs_after);
    EXPECT_EQ(*machine.files.ReadAll(kInstalled), SimFiles::VersionedBytes(c.installed_after));
    const std::string log =
        machine.files.ReadAll(L"C:\\ProgramData\\Veltrane\\Veltrane.log").value_or("");
    EXPECT_NE(support::FromUtf8(log).find(c.log_line), std::wstring::npos) << log;
    EXPECT_EQ(received.back(), c.older_runs_after ? L"Veltrane.Show" : L"Veltrane.Replace");
  }
}

// After an update only the installed copy is started again: the path this copy ran from
// may be anyone's to fill in the meantime.
TEST_F(TakeOverTest, RelaunchStartsOnlyTheInstalledCopy) {
  RegisterGui(OnReplace::kCloses);
  machine_.files.Seed(kDownloaded, SimFiles::VersionedBytes({2, 10, 2, 0}));
  machine_.environment.SetExecutablePath(kDownloaded);
  EXPECT_FALSE(update::RelaunchWithShow());
  EXPECT_TRUE(machine_.processes.started().empty());
  machine_.files.Seed(kInstalled, SimFiles::VersionedBytes({2, 10, 2, 0}));
  EXPECT_TRUE(update::RelaunchWithShow());
  EXPECT_EQ(machine_.processes.started(),
            (std::vector<std::wstring>{L"\"C:\\Program Files\\Veltrane\\Veltrane.exe\" --show"}));
}

// The hand-off installs the image this process runs, never what a path names later: a
// program that renames the started file and puts its own at the name gets nothing in.
TEST_F(TakeOverTest, ImageSwappedAfterTheStartIsNeverInstalled) {
  RegisterGui(OnReplace::kCloses);
  SeedService(kInstalled);
  SeedCopies({2, 10, 2, 0}, {2, 10, 1, 0});
  const std::string planted = "MZ planted " + SimFiles::VersionedBytes({2, 10, 2, 0});
  machine_.files.SwapRunningImage(planted);
  EXPECT_FALSE(update::TakeOverFromOtherCopies(L""));
  EXPECT_EQ(*machine_.files.ReadAll(kInstalled), SimFiles::VersionedBytes({2, 10, 2, 0}));
  EXPECT_EQ(ServicePath(), L"\"C:\\Program Files\\Veltrane\\Veltrane.exe\" --service");
}

// A reader that holds the previous leftover open without delete sharing blocks nothing:
// the old copy takes a fresh name and the service keeps the installed path.
TEST_F(TakeOverTest, HeldLeftoverNeitherBlocksTheInstallNorMovesTheService) {
  RegisterGui(OnReplace::kCloses);
  SeedService(kInstalled);
  machine_.files.Seed(std::wstring(kInstalled) + L".old", "earlier");
  machine_.files.SetLock(std::wstring(kInstalled) + L".old", platform::FileLock::kHeld);
  SeedCopies({2, 10, 2, 0}, {2, 10, 1, 0});
  EXPECT_FALSE(update::TakeOverFromOtherCopies(L""));
  EXPECT_EQ(*machine_.files.ReadAll(kInstalled), SimFiles::VersionedBytes({2, 10, 2, 0}));
  EXPECT_EQ(*machine_.files.ReadAll(std::wstring(kInstalled) + L".2.old"),
            SimFiles::VersionedBytes({2, 10, 1, 0}));
  EXPECT_EQ(ServicePath(), L"\"C:\\Program Files\\Veltrane\\Veltrane.exe\" --service");
  EXPECT_NE(Log().find(L"Installed this Veltrane over the previous copy."), std::wstring::npos);
}

// The installed copy started through a folder link is the installed copy: nothing is
// copied over itself, and startup keeps the installed path, not the link's.
TEST_F(TakeOverTest, InstalledCopyStartedThroughAFolderLinkIsTheInstalledCopy) {
  constexpr wchar_t kThroughLink[] = L"C:\\Users\\Player\\Linked\\Veltrane.exe";
  machine_.files.Seed(kInstalled, SimFiles::VersionedBytes({2, 10, 1, 0}));
  machine_.files.SeedLink(L"C:\\Users\\Player\\Linked", L"C:\\Program Files\\Veltrane");
  machine_.environment.SetExecutablePath(kThroughLink);
  SeedService(kInstalled);
  EXPECT_TRUE(update::TakeOverFromOtherCopies(L""));
  EXPECT_EQ(*machine_.files.ReadAll(kInstalled), SimFiles::VersionedBytes({2, 10, 1, 0}));
  EXPECT_FALSE(machine_.files.Exists(std::wstring(kInstalled) + L".old"));
  EXPECT_EQ(ServicePath(), L"\"C:\\Program Files\\Veltrane\\Veltrane.exe\" --service");
  EXPECT_TRUE(machine_.processes.started().empty());
}

// Only processes of this user and session whose image is the installed copy or this one
// are copies: anything else is never shown, asked to close, ended or handed over to.
TEST_F(TakeOverTest, ForeignProgramsAreNoCopies) {
  struct Case {
    const char* name;
    const wchar_t* image;
    FileVersion version;  // of a file seeded at `image` (none for the installed copy)
    bool same_user;
    std::uint32_t session;
  };
  const Case kCases[] = {
      {"a newer program merely named like one",
       L"C:\\Users\\Player\\veltrane-x.exe",
       {9, 0, 0, 0},
       true,
       1},
      {"an older program merely named like one",
       L"C:\\Users\\Player\\veltrane-y.exe",
       {1, 0, 0, 0},
       true,
       1},
      {"the installed copy run by another user", kInstalled, {}, false, 1},
      {"the installed copy in another session", kInstalled, {}, true, 2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    platform::SimMachine machine;
    platform::ScopedSystem scoped(machine.system());
    std::vector<std::wstring> received;
    machine.processes.RegisterApp(c.image, [&](std::uint32_t id, const std::wstring&) {
      platform::SimDesktop::Window window;
      window.process_id = id;
      const auto handle = machine.desktop.AddWindow(window);
      machine.desktop.SetHandler(handle, [&received, &machine, id](const auto& message) {
        received.push_back(message.name);
        machine.processes.Exit(id, 0);
      });
    });
    machine.files.Seed(kInstalled, SimFiles::VersionedBytes({2, 10, 1, 0}));
    if (c.image != std::wstring(kInstalled))
      machine.files.Seed(c.image, SimFiles::VersionedBytes(c.version));
    machine.environment.SetExecutablePath(kInstalled);
    const auto id = machine.processes.Start(L"\"" + std::wstring(c.image) + L"\"", L"", false);
    ASSERT_TRUE(id);
    machine.processes.SetOwner(*id, c.same_user, c.session);
    EXPECT_TRUE(update::TakeOverFromOtherCopies(L""));
    EXPECT_TRUE(received.empty());
    EXPECT_TRUE(machine.processes.IsRunning(*id));
    EXPECT_EQ(machine.processes.started().size(), 1u);
  }
}

// The service's command line and the machine's Run value hand over only to the installed
// copy: a newer file they name elsewhere is never started.
TEST_F(TakeOverTest, NewerFilesNamedOutsideTheInstallFolderAreNoSource) {
  constexpr wchar_t kElsewhere[] = L"C:\\Users\\Public\\Veltrane.exe";
  machine_.files.Seed(kInstalled, SimFiles::VersionedBytes({2, 10, 1, 0}));
  machine_.files.Seed(kElsewhere, SimFiles::VersionedBytes({9, 0, 0, 0}));
  machine_.environment.SetExecutablePath(kInstalled);
  SeedService(kElsewhere);
  ASSERT_TRUE(machine_.registry
                  .WriteString({platform::Hive::kLocalMachine, kRunKey, L"Veltrane"},
                               L"\"C:\\Users\\Public\\Veltrane.exe\"")
                  .ok());
  EXPECT_TRUE(update::TakeOverFromOtherCopies(L""));
  EXPECT_TRUE(machine_.processes.started().empty());
  EXPECT_EQ(ServicePath(), L"\"C:\\Program Files\\Veltrane\\Veltrane.exe\" --service");
}

// Every startup entry that starts an older copy is pointed at the installed one: the Run
// values (the machine's in both views), the shortcuts of both Startup folders, the
// sign-in entry the user asked for, and the guard task.
TEST_F(TakeOverTest, EveryStartupEntryLaunchesTheInstalledCopy) {
  using platform::SimShell;
  constexpr wchar_t kOlder[] = L"C:\\Users\\Player\\Old\\Veltrane.exe";
  constexpr wchar_t kQuoted[] = L"\"C:\\Program Files\\Veltrane\\Veltrane.exe\"";
  const std::wstring user_link = std::wstring(SimShell::kUserStartup) + L"\\Veltrane.lnk";
  const std::wstring common_link = std::wstring(SimShell::kCommonStartup) + L"\\Tray.lnk";
  const std::wstring other_link = std::wstring(SimShell::kUserStartup) + L"\\Notes.lnk";
  machine_.files.Seed(kOlder, SimFiles::VersionedBytes({2, 9, 0, 0}));
  machine_.files.Seed(user_link, SimShell::ShortcutBytes(kOlder));
  machine_.files.Seed(common_link, SimShell::ShortcutBytes(kOlder));
  machine_.files.Seed(other_link, SimShell::ShortcutBytes(L"C:\\Windows\\notepad.exe"));
  const platform::RegPath values[] = {
      {platform::Hive::kCurrentUser, kRunKey, L"Veltrane"},
      {platform::Hive::kLocalMachine, kRunKey, L"Veltrane"},
      {platform::Hive::kLocalMachine,
       L"Software\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Run", L"Veltrane"}};
  for (const auto& value : values) {
    ASSERT_TRUE(
        machine_.registry.WriteString(value, L"\"" + std::wstring(kOlder) + L"\" --tray").ok());
  }
  machine_.task_scheduler.Seed(L"Veltrane Guard", L"<Task>older</Task>");
  RegisterGui(OnReplace::kCloses);
  SeedService(kOlder);
  SeedCopies({2, 10, 2, 0}, {2, 10, 1, 0});
  EXPECT_FALSE(update::TakeOverFromOtherCopies(L""));
  for (const auto& value : values) EXPECT_EQ(*machine_.registry.ReadString(value), kQuoted);
  EXPECT_EQ(*machine_.shell.LinkTarget(user_link), L"C:\\Program Files\\Veltrane\\Veltrane.exe");
  EXPECT_EQ(*machine_.shell.LinkTarget(common_link), L"C:\\Program Files\\Veltrane\\Veltrane.exe");
  EXPECT_EQ(*machine_.shell.LinkTarget(other_link), L"C:\\Windows\\notepad.exe");
  EXPECT_EQ(ServicePath(), L"\"C:\\Program Files\\Veltrane\\Veltrane.exe\" --service");
  EXPECT_NE(machine_.task_scheduler.Xml(L"Veltrane Guard")
                ->find(L"C:\\Program Files\\Veltrane\\Veltrane.exe"),
            std::wstring::npos);
  const std::wstring log = Log();
  EXPECT_NE(log.find(L"Startup now launches C:\\Program Files\\Veltrane\\Veltrane.exe."),
            std::wstring::npos);
  EXPECT_NE(log.find(L"A startup shortcut now launches C:\\Program Files\\Veltrane\\Veltrane.exe."),
            std::wstring::npos);
}

// When "Veltrane" stops but the legacy "Quantick" does not, the install is given up and
// "Veltrane" runs again, on the copy it ran before.
TEST_F(TakeOverTest, AServiceThatWillNotStopLeavesTheOtherRunning) {
  RegisterGui(OnReplace::kCloses);
  SeedService(kInstalled);
  machine_.services.Seed(L"Quantick", {L"Quantick", L"\"C:\\Old\\Quantick.exe\" --service"},
                         platform::ServiceRunState::kRunning);
  machine_.services.SetStopHangs(L"Quantick", true);
  SeedCopies({2, 10, 2, 0}, {2, 10, 1, 0});
  EXPECT_TRUE(update::TakeOverFromOtherCopies(L""));
  EXPECT_TRUE(IsServiceRunning(L"Veltrane"));
  EXPECT_EQ(*machine_.files.ReadAll(kInstalled), SimFiles::VersionedBytes({2, 10, 1, 0}));
  EXPECT_EQ(ServicePath(), L"\"C:\\Program Files\\Veltrane\\Veltrane.exe\" --service");
  EXPECT_NE(Log().find(L"Could not replace the installed copy. Startup stays as it was."),
            std::wstring::npos);
}

}  // namespace
