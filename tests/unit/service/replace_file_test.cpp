// Replacement through "<target>.new" keeping the old file under a fresh name, putting it
// back, and clearing leftovers only while the program they belong to is still there.
#include "service/replace_file.h"

#include <gtest/gtest.h>

#include "unit/app/sim_fixture.h"

namespace {

using platform::FileOp;
using support::ErrorCode;

constexpr wchar_t kTarget[] = L"C:\\Program Files\\Veltrane\\Veltrane.exe";
constexpr wchar_t kOld[] = L"C:\\Program Files\\Veltrane\\Veltrane.exe.old";
constexpr wchar_t kSecondOld[] = L"C:\\Program Files\\Veltrane\\Veltrane.exe.2.old";
constexpr wchar_t kNew[] = L"C:\\Program Files\\Veltrane\\Veltrane.exe.new";

class ReplaceFileTest : public SimMachineTest {};

Replacement ReplaceWith(platform::SimFiles& files, const std::string& bytes) {
  return ReplaceExecutable(
      kTarget, [&](const std::wstring& fresh) { return files.WriteNewFlushed(fresh, bytes); });
}

std::string Contents(platform::SimFiles& files, const std::wstring& path) {
  const auto bytes = files.ReadAll(path);
  return bytes ? *bytes : std::string("<absent>");
}

TEST_F(ReplaceFileTest, ReplacementTable) {
  struct Case {
    const char* name;
    bool target_there;
    platform::FileLock target_lock;
    bool old_there;               // an earlier ".old" is still there
    platform::FileLock old_lock;  // and how a reader holds it
    std::optional<FileOp> fault;
    const wchar_t* error;
    const char* target_after;
    const char* old_after;
    const char* second_old_after;
  };
  using platform::FileLock;
  const Case kCases[] = {
      {"replaces, keeps the old",
       true,
       FileLock::kNone,
       false,
       FileLock::kNone,
       {},
       L"",
       "new",
       "old",
       "<absent>"},
      {"running image is moved aside",
       true,
       FileLock::kInUse,
       false,
       FileLock::kNone,
       {},
       L"",
       "new",
       "old",
       "<absent>"},
      {"nothing there yet",
       false,
       FileLock::kNone,
       false,
       FileLock::kNone,
       {},
       L"",
       "new",
       "<absent>",
       "<absent>"},
      // A reader holding an earlier leftover without delete sharing blocks nothing: the
      // old file takes the next name.
      {"earlier .old held by a reader",
       true,
       FileLock::kNone,
       true,
       FileLock::kHeld,
       {},
       L"",
       "new",
       "stale",
       "old"},
      {"cannot move aside", true, FileLock::kNone, false, FileLock::kNone, FileOp::kMove,
       L"Could not move the current executable aside (error 5).", "old", "<absent>", "<absent>"},
      {"new file cannot be written", true, FileLock::kNone, false, FileLock::kNone, FileOp::kWrite,
       L"Could not replace C:\\Program Files\\Veltrane\\Veltrane.exe (error 5).", "old", "<absent>",
       "<absent>"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    platform::SimMachine machine;
    platform::ScopedSystem scoped(machine.system());
    machine.files.SeedDirectory(L"C:\\Program Files\\Veltrane");
    if (c.old_there) {
      machine.files.Seed(kOld, "stale");
      machine.files.SetLock(kOld, c.old_lock);
    }
    if (c.target_there) {
      machine.files.Seed(kTarget, "old");
      machine.files.SetLock(kTarget, c.target_lock);
    }
    if (c.fault) machine.files.FailNext(*c.fault, ErrorCode::kAccessDenied);
    EXPECT_EQ(ReplaceWith(machine.files, "new").error, c.error);
    EXPECT_EQ(Contents(machine.files, kTarget), c.target_after);
    EXPECT_EQ(Contents(machine.files, kOld), c.old_after);
    EXPECT_EQ(Contents(machine.files, kSecondOld), c.second_old_after);
    EXPECT_FALSE(machine.files.Exists(kNew));
  }
}

TEST_F(ReplaceFileTest, FailedRestoreIsReportedAndKeepsOld) {
  machine_.files.Seed(kSecondOld, "old");
  machine_.files.Seed(kTarget, "new");
  machine_.files.FailNext(FileOp::kMove, ErrorCode::kAccessDenied);
  EXPECT_EQ(RestoreOld(kTarget, kSecondOld),
            L"The previous copy could not be put back (error 5); it is kept as "
            L"C:\\Program Files\\Veltrane\\Veltrane.exe.2.old.");
  EXPECT_EQ(*machine_.files.ReadAll(kSecondOld), "old");
  EXPECT_EQ(RestoreOld(kTarget, kSecondOld), L"");
  EXPECT_EQ(*machine_.files.ReadAll(kTarget), "old");
  EXPECT_FALSE(machine_.files.Exists(kSecondOld));
}

TEST_F(ReplaceFileTest, LeftoverDeletionTable) {
  struct Case {
    const char* name;
    std::optional<std::string> target;  // nullopt: missing
    int busy_tries;  // deletions of the first leftover (".2.old") refused while it is held
    ErrorCode refusal;
    bool second_old_after, old_after;
    std::size_t at_reboot;
  };
  const std::string program = platform::SimFiles::VersionedBytes({2, 10, 1, 0});
  const Case kCases[] = {
      {"free", program, 0, ErrorCode::kAccessDenied, false, false, 0},
      // Held for 0.75 s: beyond half a second of retries, within a second.
      {"held for 15 tries", program, 15, ErrorCode::kAccessDenied, false, false, 0},
      {"held for 20 tries", program, 20, ErrorCode::kAccessDenied, false, false, 0},
      {"held past a second", program, 21, ErrorCode::kAccessDenied, true, false, 1},
      {"another failure, no retry", program, 1, ErrorCode::kFailed, true, false, 1},
      // A crash between the move aside and the move into place: a leftover is then the
      // only copy of the program.
      {"program missing", std::nullopt, 0, ErrorCode::kAccessDenied, true, true, 0},
      {"program without a version", std::string("MZ torn"), 0, ErrorCode::kAccessDenied, true, true,
       0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    platform::SimMachine machine;
    platform::ScopedSystem scoped(machine.system());
    machine.files.Seed(kOld, "old");
    machine.files.Seed(kSecondOld, "older");
    if (c.target) machine.files.Seed(kTarget, *c.target);
    for (int i = 0; i < c.busy_tries; ++i) machine.files.FailNext(FileOp::kDelete, c.refusal);
    DeleteLeftovers(kTarget);
    EXPECT_EQ(machine.files.Exists(kSecondOld), c.second_old_after);
    EXPECT_EQ(machine.files.Exists(kOld), c.old_after);
    EXPECT_EQ(machine.files.PendingRebootDeletes().size(), c.at_reboot);
  }
}

}  // namespace
