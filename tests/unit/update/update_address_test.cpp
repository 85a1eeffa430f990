/*
 * Checks the address and version rules for updates through tables of inputs and expected results.
 * ParseProductVersion must turn dotted text into four numeric fields or refuse it.
 * CheckUpdateAddress and CheckDownloadAddress return an empty string for an accepted URL and a
 * user-facing message otherwise. Each table row pairs one input with its exact expected result, so
 * a changed message fails the test as surely as a changed decision.
 */
#include "update/update_address.h"

#include <gtest/gtest.h>

#include <string>

#include "support/utf.h"
#include "update/product_version.h"

namespace {

// Every row must parse to exactly the listed four fields, with missing trailing fields set to
// zero, or be refused outright.
TEST(ProductVersion, TextTable) {
  struct Case {
    const wchar_t* text;
    bool ok;
    update::ProductVersion version;
  };
  // 65535 passes and 65536 fails, so each field is held to 16 bits. The 33-character row has the
  // value 1, so it can only fail on its length. The trailing-space and "v" rows show that no
  // trimming or prefix skipping happens.
  const Case kCases[] = {
      {L"2.10.1", true, {2, 10, 1, 0}},
      {L"2", true, {2, 0, 0, 0}},
      {L"65535.0.0.65535", true, {65535, 0, 0, 65535}},
      {L"65536", false, {}},
      {L"1.2.3.4.5", false, {}},
      {L"1..2", false, {}},
      {L"1.2.", false, {}},
      {L".1", false, {}},
      {L"v1.2", false, {}},
      {L"1.2 ", false, {}},
      {L"-1", false, {}},
      {L"", false, {}},
      {L"000000000000000000000000000000001", false, {}},  // 33 characters
  };
  for (const Case& c : kCases) {
    const auto parsed = update::ParseProductVersion(c.text);
    // The failure message prints the input's length, which tells rows apart whose text differs
    // only in invisible characters such as the trailing space.
    ASSERT_EQ(parsed.has_value(), c.ok) << std::wstring(c.text).size();
    if (c.ok) {
      EXPECT_EQ(*parsed, c.version);
    }
  }
  // 2.9.9 sorts below 2.10 only if fields compare as numbers, since the text "9" is greater than
  // "1".
  EXPECT_LT(*update::ParseProductVersion(L"2.10.1"), *update::ParseProductVersion(L"2.10.2"));
  EXPECT_LT(*update::ParseProductVersion(L"2.9.9"), *update::ParseProductVersion(L"2.10"));
}

TEST(UpdateAddress, ListAddressTable) {
  // From the expected messages, the first name is the list host and the second is the download
  // host.
  const update::UpdateEndpoints hosts{L"example.test", L"dl.example.test"};
  struct Case {
    const wchar_t* url;
    const wchar_t* error;
  };
  // The list address may use the bare or www host, with or without an explicit port 443, and it
  // keeps its query. Any other port, plain http or a foreign host is refused, each with its own
  // message.
  const Case kCases[] = {
      {L"https://example.test/veltrane/latest.json?current=2.10.1", L""},
      {L"https://www.example.test:443/veltrane/latest.json", L""},
      {L"https://example.test:8443/veltrane/latest.json",
       L"The update address is not on port 443."},
      {L"https://www.example.test:80/veltrane/latest.json",
       L"The update address is not on port 443."},
      {L"http://example.test/veltrane/latest.json", L"The update address is not https."},
      {L"https://evil.test/veltrane/latest.json", L"The update address is not on example.test."},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(update::CheckUpdateAddress(hosts, c.url), c.error) << support::ToUtf8(c.url);
  }
}

TEST(UpdateAddress, DownloadAddressTable) {
  const update::UpdateEndpoints hosts{L"example.test", L"dl.example.test"};
  // Shared by every row that breaks the file-name rule, so they all need the same wording.
  const wchar_t* const kFileShape =
      L"The update file must be dl.example.test/Veltrane.exe or a file Veltrane-<release>.exe.";
  struct Case {
    const wchar_t* url;
    const wchar_t* error;
  };
  // Host and file name are matched without regard to case, a query is allowed, and a release may
  // carry a suffix such as "_b". A user-info part is refused with the https message, and a host
  // that merely starts with dl.example.test is refused as foreign.
  const Case kCases[] = {
      {L"https://dl.example.test/Veltrane.exe", L""},
      {L"https://DL.example.test/veltrane-2.10.2_b.EXE?x=1", L""},
      {L"https://dl.example.test:443/Veltrane-2.10.2.exe", L""},
      {L"http://dl.example.test/Veltrane.exe", L"The update address is not https."},
      {L"https://user@dl.example.test/Veltrane.exe", L"The update address is not https."},
      {L"https://evil.test/Veltrane.exe", L"The update address is not on example.test."},
      {L"https://dl.example.test.evil.test/Veltrane.exe",
       L"The update address is not on example.test."},
      {L"https://www.example.test/Veltrane.exe", L"The update file is not on dl.example.test."},
      {L"https://dl.example.test:8443/Veltrane.exe", L"The update file is not on dl.example.test."},
      {L"https://dl.example.test/Veltrane-.exe", kFileShape},
      {L"https://dl.example.test/Veltrane-1..2.exe", kFileShape},
      {L"https://dl.example.test/Veltrane-a/b.exe", kFileShape},
      {L"https://dl.example.test/other/Veltrane.exe", kFileShape},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(update::CheckDownloadAddress(hosts, c.url), c.error) << std::wstring(c.url);
  }
  // A 65-character release name is refused, so the release part is capped below that length.
  EXPECT_EQ(update::CheckDownloadAddress(
                hosts, L"https://dl.example.test/Veltrane-" + std::wstring(65, L'a') + L".exe"),
            kFileShape);
  // The list check accepts any path on the www host, unlike the fixed file shape the download
  // check demands.
  EXPECT_EQ(update::CheckUpdateAddress(hosts, L"https://www.example.test/x"), L"");
  // 2048 path characters plus the prefix exceed the address length limit, and the length message
  // is reported rather than any other.
  EXPECT_EQ(
      update::CheckUpdateAddress(hosts, L"https://dl.example.test/" + std::wstring(2048, L'a')),
      L"The update address is too long.");
}

}  // namespace
