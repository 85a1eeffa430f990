// Putting a verified release in place: the installed copy, the running copy, the service
// around them, and what is left when any part refuses.
#include "update/apply_update.h"

#include <gtest/gtest.h>

#include "service/service_control.h"
#include "unit/app/sim_fixture.h"
#include "unit/update/release_image.h"

namespace {

using platform::SimHttpResponse;

// The log lives in this folder, and RunFolder looks here for the update's run folder.
constexpr wchar_t kDataFolder[] = L"C:\\ProgramData\\Veltrane";

const std::string kNewerBytes = platform::SimFiles::VersionedBytes({2, 11, 0, 0});

class ApplyUpdateTest : public SimMachineTest {
 protected:
  // The run folder of the update in the data folder; empty when there is none.
  std::wstring RunFolder() {
    // A folder that cannot be listed counts the same as no run folder. The first entry starting
    // with "update-" wins.
    const auto entries = machine_.files.ListEntries(kDataFolder);
    if (!entries) return L"";
    for (const auto& entry : *entries) {
      if (entry.name.starts_with(L"update-")) return std::wstring(kDataFolder) + L"\\" + entry.name;
    }
    return L"";
  }
  // SeedRelease serves the payload and answers the downloads counter with an empty JSON object.
  // Tests that skip it leave the counter unanswered.
  void SeedRelease() {
    machine_.network.Serve(kTestFileUrl, SimHttpResponse::Ok(kPayload));
    machine_.network.Serve(L"https://updates.test/api/veltrane/downloads",
                           SimHttpResponse::Ok("{}"));
  }
  int Apply(std::wstring& error) {
    std::atomic<bool> cancel{false};
    return update::ApplyAppUpdate(kTestHosts, {L"2.10.2", L"", kTestFileUrl, kX64Hash, 165}, {},
                                  cancel, error);
  }
};

TEST_F(ApplyUpdateTest, OutcomeTable) {
  struct Case {
    const char* name;
    std::string installed_before;
    const wchar_t* hash;
    std::uint32_t service_start_error;
    int result;
    std::string installed_after;
    std::string running_after;
    const wchar_t* error_start;
  };
  // In "a newer installed copy stays", the result is still 0 and only the running copy takes the
  // payload.
  const Case kCases[] = {
      {"both copies replaced", kOldBytes, kX64Hash, 0, 0, kPayload, kPayload, L""},
      {"a newer installed copy stays", kNewerBytes, kX64Hash, 0, 0, kNewerBytes, kPayload, L""},
      {"service refuses the new file", kOldBytes, kX64Hash, 1053, 1, kOldBytes, kOldBytes,
       L"The Veltrane service did not start on the new version, so the previous copy was put "
       L"back."},
      {"wrong checksum", kOldBytes,
       L"d9bed73372ff87d3e40ce34810b404a22a70b2e792037b884c5b62c26c042853", 0, 1, kOldBytes,
       kOldBytes, L"The download did not match the published checksum."},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    platform::SimMachine machine;
    platform::ScopedSystem scoped(machine.system());
    machine.files.Seed(kInstalled, c.installed_before);
    machine.files.Seed(kRunning, kOldBytes);
    machine.files.SetLock(kRunning, platform::FileLock::kInUse);
    machine.services.Seed(L"Veltrane",
                          {L"Veltrane", L"\"" + std::wstring(kInstalled) + L"\" --service"},
                          platform::ServiceRunState::kRunning);
    machine.network.Serve(kTestFileUrl, SimHttpResponse::Ok(kPayload));
    machine.network.Serve(L"https://updates.test/api/veltrane/downloads",
                          SimHttpResponse::Ok("{}"));
    // A start error is set only when the case gives one. Zero means the service starts normally on
    // whatever file it finds.
    if (c.service_start_error != 0)
      machine.services.SetStartError(L"Veltrane", c.service_start_error);
    std::atomic<bool> cancel{false};
    std::wstring error;
    std::vector<std::wstring> shown;
    // Every progress message is recorded in order, so the first and last messages can be checked.
    EXPECT_EQ(update::ApplyAppUpdate(
                  kTestHosts, {L"2.10.2", L"", kTestFileUrl, c.hash, 165},
                  [&](const std::wstring& text) { shown.push_back(text); }, cancel, error),
              c.result);
    // Only the error's first sentence is compared, since failures can append more, as in "The
    // Veltrane service did not restart."
    EXPECT_TRUE(error.starts_with(c.error_start)) << support::ToUtf8(error);
    EXPECT_EQ(*machine.files.ReadAll(kInstalled), c.installed_after);
    EXPECT_EQ(*machine.files.ReadAll(kRunning), c.running_after);
    EXPECT_FALSE(machine.files.Exists(kDownload));
    if (c.result == 0) {
      // After a success, a ".old" file beside the running copy holds the bytes it replaced.
      EXPECT_EQ(*machine.files.ReadAll(std::wstring(kRunning) + L".old"), kOldBytes);
      // The first message shown already reads 100%, and the last one is the running copy's
      // replacement.
      EXPECT_EQ(shown.back(), L"Replacing this copy\u2026");
      EXPECT_EQ(shown.front(), L"Downloading 2.10.2\u2026  100%");
    } else {
      const auto log = machine.files.ReadAll(L"C:\\ProgramData\\Veltrane\\Veltrane.log");
      ASSERT_TRUE(log.ok());
      // Each failure is logged as "Update failed: " followed by exactly the error returned to the
      // caller.
      EXPECT_NE(support::FromUtf8(*log).find(L"Update failed: " + error), std::wstring::npos);
    }
  }
}

TEST_F(ApplyUpdateTest, VerifiedDownloadCannotBeSwappedBeforeItIsCopied) {
  machine_.files.Seed(kInstalled, kOldBytes);
  machine_.files.Seed(kRunning, kOldBytes);
  machine_.files.Seed(L"C:\\Users\\Player\\AppData\\Local\\Temp\\evil.exe", "evil");
  machine_.network.Serve(kTestFileUrl, SimHttpResponse::Ok(kPayload));
  std::atomic<bool> cancel{false};
  std::wstring error;
  bool swapped = true;
  // When the replacement stage starts, the callback tries to move another file over the verified
  // download inside the run folder.
  const auto progress = [&](const std::wstring& text) {
    // Another program tries to put its own file where the verified one lies.
    if (text.starts_with(L"Replacing")) {
      swapped = machine_.files
                    .MoveReplace(L"C:\\Users\\Player\\AppData\\Local\\Temp\\evil.exe",
                                 RunFolder() + L"\\Veltrane-update.exe")
                    .ok();
    }
  };
  // The update must still succeed on the verified bytes, whatever the move attempt did.
  EXPECT_EQ(update::ApplyAppUpdate(kTestHosts, {L"2.10.2", L"", kTestFileUrl, kX64Hash, 165},
                                   progress, cancel, error),
            0);
  // False means the move into the run folder was refused.
  EXPECT_FALSE(swapped);
  EXPECT_EQ(*machine_.files.ReadAll(kInstalled), kPayload);
  EXPECT_EQ(*machine_.files.ReadAll(kRunning), kPayload);
  // No counter endpoint is served here, so the counter update fails. That failure is only logged
  // and does not fail the update.
  EXPECT_NE(Log().find(L"The download counter could not be updated."), std::wstring::npos);
}

// The download goes to a fresh folder only administrators can write in, never to the
// user's temporary folder: a link the user left there at the download's old name (to a
// system file) is neither followed nor removed, and nothing is written there.
TEST_F(ApplyUpdateTest, TheUsersTemporaryFolderIsNeverWritten) {
  constexpr wchar_t kSystemFile[] = L"C:\\Windows\\system32\\drivers\\etc\\hosts";
  machine_.files.Seed(kInstalled, kOldBytes);
  machine_.files.Seed(kRunning, kOldBytes);
  machine_.files.Seed(kSystemFile, "127.0.0.1 localhost");
  // The download's old path in the user's Temp folder is a link to a system file.
  machine_.files.SeedLink(kDownload, kSystemFile);
  SeedRelease();
  std::wstring error;
  EXPECT_EQ(Apply(error), 0) << support::ToUtf8(error);
  EXPECT_EQ(*machine_.files.ReadAll(kSystemFile), "127.0.0.1 localhost");
  // The link is still there and still leads to the system file.
  EXPECT_EQ(*machine_.files.ReadAll(kDownload), "127.0.0.1 localhost");
  const auto temp = machine_.files.ListEntries(L"C:\\Users\\Player\\AppData\\Local\\Temp");
  ASSERT_TRUE(temp);
  // Temp still holds exactly one entry, the link, so nothing new was written there.
  EXPECT_EQ(temp->size(), 1u);
  EXPECT_EQ(*machine_.files.ReadAll(kInstalled), kPayload);
  // An empty result means the run folder was removed after the update.
  EXPECT_EQ(RunFolder(), L"");  // removed after use
}

// When "Veltrane" stops but "Quantick" does not, nothing is replaced and "Veltrane" runs
// again before the failure is reported.
TEST_F(ApplyUpdateTest, AServiceThatWillNotStopLeavesTheOtherRunning) {
  machine_.files.Seed(kInstalled, kOldBytes);
  machine_.files.Seed(kRunning, kOldBytes);
  machine_.services.Seed(L"Veltrane",
                         {L"Veltrane", L"\"" + std::wstring(kInstalled) + L"\" --service"},
                         platform::ServiceRunState::kRunning);
  machine_.services.Seed(L"Quantick", {L"Quantick", L"\"C:\\Old\\Quantick.exe\" --service"},
                         platform::ServiceRunState::kRunning);
  // Only the legacy service hangs on stop; the Veltrane service stops normally.
  machine_.services.SetStopHangs(L"Quantick", true);
  SeedRelease();
  std::wstring error;
  EXPECT_EQ(Apply(error), 1);
  // The message names the Veltrane service even though only the legacy service hung.
  EXPECT_EQ(error, L"The Veltrane service did not stop, so its copy could not be replaced.");
  // The Veltrane service, which did stop, was started again before the failure came back.
  EXPECT_TRUE(IsServiceRunning(L"Veltrane"));
  EXPECT_EQ(*machine_.files.ReadAll(kInstalled), kOldBytes);
}

}  // namespace
