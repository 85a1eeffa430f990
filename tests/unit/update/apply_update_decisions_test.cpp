// The self-update's decisions one table each: which services must have stopped before a
// copy is touched, when a copy in place is put back, and what a download whose file could
// not be closed counts as.
#include <gtest/gtest.h>

#include "platform/sim/sim_machine.h"
#include "support/utf.h"
#include "unit/update/release_image.h"
#include "update/apply_update.h"
#include "update/update_check.h"

namespace {

using platform::ServiceRunState;
using platform::SimHttpResponse;

// The one release every case applies, version 2.10.2 with the test file URL and the x64 hash.
// ApplyAppUpdate and DownloadVerifiedUpdate both take it, so every table checks against the same
// published checksum.
const update::AppUpdate kRelease{L"2.10.2", L"", kTestFileUrl, kX64Hash, 165};

// A machine with the installed copy, this copy running from Downloads, the release
// published and the Veltrane service running on the installed copy.
struct UpdateMachine {
  // Both copies start as kOldBytes, so after each case a plain byte compare with kPayload tells
  // which copies were replaced. The running copy is locked in use, so it cannot simply be
  // overwritten where it lies.
  UpdateMachine() {
    machine.files.Seed(kInstalled, kOldBytes);
    machine.files.Seed(kRunning, kOldBytes);
    machine.files.SetLock(kRunning, platform::FileLock::kInUse);
    machine.network.Serve(kTestFileUrl, SimHttpResponse::Ok(kPayload));
    SeedService(L"Veltrane", ServiceRunState::kRunning);
  }
  void SeedService(const wchar_t* name, ServiceRunState state) {
    // The command line quotes the installed path and adds --service. Every seeded service, the
    // legacy one included, runs the installed copy.
    machine.services.Seed(name, {name, L"\"" + std::wstring(kInstalled) + L"\" --service"}, state);
  }
  int Apply(std::wstring& error) {
    std::atomic<bool> cancel{false};
    // The cancel flag is never set and no progress callback is passed, so each result comes from
    // the machine's faults alone.
    return update::ApplyAppUpdate(kTestHosts, kRelease, {}, cancel, error);
  }
  // Find is dereferenced unchecked, so the name must belong to a service seeded on this machine.
  ServiceRunState StateOf(const wchar_t* name) { return machine.services.Find(name)->status.state; }

  platform::SimMachine machine;
  platform::ScopedSystem scoped{machine.system()};
};

// A single message covers every stop failure. It names the Veltrane service even when only the
// legacy service hung.
constexpr wchar_t kNotStopped[] =
    L"The Veltrane service did not stop, so its copy could not be replaced.";

TEST(ApplyUpdateDecisions, GoesOnOnlyWhenBothServicesStopped) {
  enum class Legacy { kNone, kStops, kHangs };
  struct Case {
    const char* name;
    bool veltrane_hangs;
    Legacy legacy;
    int result;
    const wchar_t* error;
  };
  const Case kCases[] = {
      {"the service stops, no legacy service", false, Legacy::kNone, 0, L""},
      {"both stop", false, Legacy::kStops, 0, L""},
      {"the service does not stop", true, Legacy::kNone, 1, kNotStopped},
      {"the legacy service does not stop", false, Legacy::kHangs, 1, kNotStopped},
      {"the service does not stop, the legacy one does", true, Legacy::kStops, 1, kNotStopped},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    UpdateMachine m;
    // The legacy service exists only in cases that name one. Its hang is set separately from the
    // Veltrane service's hang, so every pairing in the table is reachable.
    if (c.legacy != Legacy::kNone) m.SeedService(L"Quantick", ServiceRunState::kRunning);
    m.machine.services.SetStopHangs(L"Veltrane", c.veltrane_hangs);
    m.machine.services.SetStopHangs(L"Quantick", c.legacy == Legacy::kHangs);
    std::wstring error;
    EXPECT_EQ(m.Apply(error), c.result);
    EXPECT_EQ(error, c.error);
    // Replacement is all or nothing: on success both copies hold the payload, and on any stop
    // failure both keep the old bytes.
    const std::string want = c.result == 0 ? kPayload : kOldBytes;
    EXPECT_EQ(*m.machine.files.ReadAll(kInstalled), want);
    EXPECT_EQ(*m.machine.files.ReadAll(kRunning), want);
    // The download file is gone afterwards in every case, whether the update went on or not.
    EXPECT_FALSE(m.machine.files.Exists(kDownload));
  }
}

TEST(ApplyUpdateDecisions, ACopyThatDoesNotMatchTheChecksumIsPutBack) {
  struct Case {
    const char* name;
    const wchar_t* rewritten;  // the copy another process changes right after it lands
    bool service_refuses_new_file;
    int result;
    const wchar_t* error;
    bool installed_is_new, running_is_new;
  };
  const Case kCases[] = {
      {"both copies match", nullptr, false, 0, L"", true, true},
      {"the installed copy changed", kInstalled, false, 1,
       L"The copy at C:\\Program Files\\Veltrane\\Veltrane.exe did not match the published "
       L"checksum.",
       false, false},
      {"this copy changed: the installed one goes back too", kRunning, false, 1,
       L"The installed copy was updated, but this copy could not be replaced. The copy at "
       L"C:\\Users\\Player\\Downloads\\Veltrane.exe did not match the published checksum.",
       false, false},
      {"the service refuses the new file", nullptr, true, 1,
       L"The Veltrane service did not start on the new version, so the previous copy was put "
       L"back. The Veltrane service did not restart.",
       false, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    UpdateMachine m;
    // The copy lands intact and only then becomes "changed", so only a checksum taken after the
    // copy can catch it.
    if (c.rewritten != nullptr) m.machine.files.RewriteAfterNextCopy(c.rewritten, "changed");
    // The service's start fails with a nonzero code once it points at the new file, which is meant
    // to force the previous copy back.
    if (c.service_refuses_new_file) m.machine.services.SetStartError(L"Veltrane", 1053);
    std::wstring error;
    EXPECT_EQ(m.Apply(error), c.result);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(*m.machine.files.ReadAll(kInstalled), c.installed_is_new ? kPayload : kOldBytes);
    EXPECT_EQ(*m.machine.files.ReadAll(kRunning), c.running_is_new ? kPayload : kOldBytes);
    // Whatever happened, the service runs again: on the new file, or on the old one put back.
    if (!c.service_refuses_new_file) {
      EXPECT_EQ(m.StateOf(L"Veltrane"), ServiceRunState::kRunning);
    }
  }
}

TEST(ApplyUpdateDecisions, AFileThatCouldNotBeClosedIsAFailedDownload) {
  struct Case {
    const char* name;
    std::optional<platform::FileOp> fault;
    bool verified;
    const wchar_t* error;
  };
  const Case kCases[] = {
      {"written and closed", std::nullopt, true, L""},
      {"a write refused", platform::FileOp::kStreamWrite, false, L"Could not store the download."},
      {"the close refused", platform::FileOp::kStreamClose, false,
       L"Could not store the download."},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    UpdateMachine m;
    // Only the next stream write or stream close fails. Every earlier and later file operation
    // still succeeds.
    if (c.fault) m.machine.files.FailNext(*c.fault, support::ErrorCode::kFailed, 112);
    std::wstring error;
    // A non-null result means the file was written, closed and verified.
    EXPECT_EQ(update::DownloadVerifiedUpdate(kTestHosts, kRelease, kDownload, {}, nullptr, error) != nullptr,
              c.verified);
    EXPECT_EQ(error, c.error);
    // The file exists exactly when it was verified, so a refused write or close leaves no partial
    // download behind.
    EXPECT_EQ(m.machine.files.Exists(kDownload), c.verified);
  }
  // Through the whole update: nothing is replaced and no stopped service is left behind.
  UpdateMachine m;
  // This is the same close failure, now inside the whole update and not only the download step.
  m.machine.files.FailNext(platform::FileOp::kStreamClose, support::ErrorCode::kFailed, 112);
  std::wstring error;
  EXPECT_EQ(m.Apply(error), 1);
  EXPECT_EQ(error, L"Could not store the download.");
  EXPECT_EQ(*m.machine.files.ReadAll(kInstalled), kOldBytes);
  EXPECT_EQ(*m.machine.files.ReadAll(kRunning), kOldBytes);
  EXPECT_EQ(m.StateOf(L"Veltrane"), ServiceRunState::kRunning);
}

}  // namespace
