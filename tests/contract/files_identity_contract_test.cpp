// Files: which file a path reaches, new-only streams and copies read through a hold, the
// same assertions against the sim and the Win32 adapter.
#include <gtest/gtest.h>

#include <string>

#include "contract/contract_system.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "support/utf.h"

namespace {

using support::ErrorCode;

class FilesIdentityContract : public ::testing::Test {
 protected:
  platform::Files& files_ = contract::ContractSystem().files;
  const std::wstring dir_ = contract::NewScratchFolder();

  std::wstring At(const std::wstring& name) const { return dir_ + L"\\" + name; }
};

// Two spellings of one file share an identity; another file, even with the same bytes,
// or a file put at the same name after a rename, has its own.
TEST_F(FilesIdentityContract, IdentityFollowsTheFileNotTheName) {
  ASSERT_TRUE(files_.WriteNew(At(L"one.bin"), "same").ok());
  ASSERT_TRUE(files_.WriteNew(At(L"two.bin"), "same").ok());
  const auto one = files_.Identity(At(L"one.bin"));
  ASSERT_TRUE(one.ok());
  EXPECT_EQ(files_.Identity(At(L"ONE.BIN")).value_or({}), *one);
  EXPECT_EQ(files_.Identity(dir_ + L"\\.\\one.bin").value_or({}), *one);
  EXPECT_NE(files_.Identity(At(L"two.bin")).value_or({}), *one);
  ASSERT_TRUE(files_.MoveReplace(At(L"one.bin"), At(L"moved.bin")).ok());
  ASSERT_TRUE(files_.WriteNew(At(L"one.bin"), "same").ok());
  EXPECT_EQ(files_.Identity(At(L"moved.bin")).value_or({}), *one);
  EXPECT_NE(files_.Identity(At(L"one.bin")).value_or({}), *one);
  EXPECT_EQ(files_.Identity(At(L"none.bin")).error().code, ErrorCode::kNotFound);
}

// A folder link leads to the files of its target: the same identity by either path.
TEST_F(FilesIdentityContract, AFolderLinkReachesTheSameFile) {
  ASSERT_TRUE(files_.CreateDirectory(At(L"target")).ok());
  ASSERT_TRUE(files_.WriteNew(At(L"target\\file.bin"), "x").ok());
  if (!contract::MakeFolderLink(At(L"link"), At(L"target"))) GTEST_SKIP() << "no folder links";
  EXPECT_EQ(files_.Identity(At(L"link\\file.bin")).value_or({}),
            files_.Identity(At(L"target\\file.bin")).value_or({1, 1}));
}

// The running image is the file at the executable's path while nobody has moved it.
TEST_F(FilesIdentityContract, TheRunningImageIsTheExecutable) {
  const std::wstring exe = contract::ContractSystem().environment.ExecutablePath();
  const auto image = files_.RunningImageIdentity();
  ASSERT_TRUE(image.ok()) << support::ToUtf8(image.error().what) << " "
                          << image.error().win32_error;
  EXPECT_EQ(files_.Identity(exe).value_or({}), *image);
}

// A new stream never opens what is already there, a file or a folder.
TEST_F(FilesIdentityContract, ANewStreamNeverReusesAName) {
  auto stream = files_.CreateNewStream(At(L"a.bin"));
  ASSERT_TRUE(stream.ok());
  ASSERT_TRUE((*stream)->Write("new").ok());
  ASSERT_TRUE((*stream)->Close().ok());
  ASSERT_TRUE(files_.CreateDirectory(At(L"b.bin")).ok());
  for (const wchar_t* name : {L"a.bin", L"b.bin"}) {
    const auto again = files_.CreateNewStream(At(name));
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error().code, ErrorCode::kAlreadyExists);
  }
  EXPECT_EQ(files_.ReadAll(At(L"a.bin")).value_or("<none>"), "new");
}

// What a hold reads is copied whole into a new name, never over an existing one, and the
// hold still keeps the source from being replaced meanwhile.
TEST_F(FilesIdentityContract, AHeldFileCopiesIntoAFreshName) {
  const std::string bytes(200000, 'v');
  ASSERT_TRUE(files_.WriteNew(At(L"source.bin"), bytes).ok());
  auto held = files_.OpenHeld(At(L"source.bin"));
  ASSERT_TRUE(held.ok());
  ASSERT_TRUE(files_.CopyHeld(**held, At(L"copy.bin")).ok());
  EXPECT_EQ(files_.ReadAll(At(L"copy.bin")).value_or("<none>"), bytes);
  // Read again from the start: a second copy is whole too.
  ASSERT_TRUE(files_.CopyHeld(**held, At(L"second.bin")).ok());
  EXPECT_EQ(files_.ReadAll(At(L"second.bin")).value_or("<none>"), bytes);
  const auto again = files_.CopyHeld(**held, At(L"copy.bin"));
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error().code, ErrorCode::kAlreadyExists);
  ASSERT_TRUE(files_.WriteNew(At(L"other.bin"), "other").ok());
  EXPECT_FALSE(files_.MoveReplace(At(L"other.bin"), At(L"source.bin")).ok());
}

}  // namespace
