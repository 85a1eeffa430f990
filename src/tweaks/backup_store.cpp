/*
 * Reads and writes the steps' backup values under the product key in HKLM. The Backup readers fold
 * every failure into nullopt. The Record readers keep a real read error apart from an absent or
 * wrong-typed value, which AsRecord maps to an empty optional. StepApplied and the Earlier checks
 * build on that difference.
 */
#include "tweaks/backup_store.h"

#include "app/output.h"
#include "platform/registry.h"
#include "platform/system.h"
#include "service/service_values.h"

namespace {

platform::RegPath ProductValue(const std::wstring& name) {
  return {platform::Hive::kLocalMachine, kProductKey, name};
}

// Backup text is written by this program, but the key may predate it: cap what is read.
constexpr std::size_t kLongestBackupText = 1024;

template <typename T>
support::Result<std::optional<T>> AsRecord(support::Result<T> read) {
  if (read) return std::optional<T>(*read);
  // Not found and wrong type become an empty optional, and any other error passes through as the
  // error.
  const support::ErrorCode code = read.error().code;
  if (code == support::ErrorCode::kNotFound || code == support::ErrorCode::kWrongType) {
    return std::optional<T>();
  }
  return read.error();
}

}  // namespace

std::optional<std::uint32_t> ReadBackupDword(const std::wstring& name) {
  return ReadProductDword(name);
}

std::optional<std::wstring> ReadBackupString(const std::wstring& name) {
  auto text = platform::Sys().registry.ReadString(ProductValue(name));
  // Text longer than kLongestBackupText characters is treated like a missing value.
  if (!text || text->size() > kLongestBackupText) return std::nullopt;
  return *text;
}

support::Result<std::optional<std::uint32_t>> ReadRecordDword(const std::wstring& name) {
  return AsRecord(platform::Sys().registry.ReadDword(ProductValue(name)));
}

support::Result<std::optional<std::wstring>> ReadRecordString(const std::wstring& name) {
  auto text = AsRecord(platform::Sys().registry.ReadString(ProductValue(name)));
  // An over-long record counts as absent rather than as a read error, so it does not make the read
  // fail.
  if (text && *text && (*text)->size() > kLongestBackupText) return std::optional<std::wstring>();
  return text;
}

bool WriteBackupDword(const std::wstring& name, std::uint32_t value) {
  return platform::Sys().registry.WriteDword(ProductValue(name), value).ok();
}

bool WriteBackupString(const std::wstring& name, const std::wstring& text) {
  return platform::Sys().registry.WriteString(ProductValue(name), text).ok();
}

std::optional<bool> StepApplied(const wchar_t* name) {
  const auto flag = ReadRecordDword(name);
  // A missing or wrong-typed flag reads as not applied.
  if (flag) return flag->value_or(0) != 0;
  PrintError(
      Format(L"%ls could not be read under HKLM\\%ls (error %u); what it covers was not "
             L"restored.",
             name, kProductKey, flag.error().win32_error));
  return std::nullopt;
}

bool MarkStepApplied(const wchar_t* appliedFlag, const wchar_t* what) {
  if (WriteBackupDword(appliedFlag, 1)) return true;
  PrintError(Format(L"The %ls settings could not be recorded; nothing was changed.", what));
  return false;
}

namespace {

EarlierRecord Classify(bool read, const support::PortError* error) {
  if (read) return EarlierRecord::kKept;
  // A value of another type gives kUnknown, not kNone, so callers such as RecordScheme do not
  // write a fresh record over it.
  return error->code == support::ErrorCode::kNotFound ? EarlierRecord::kNone
                                                      : EarlierRecord::kUnknown;
}

}  // namespace

EarlierRecord EarlierDword(const std::wstring& name) {
  const auto value = platform::Sys().registry.ReadDword(ProductValue(name));
  // The error is referenced only when the read failed; Classify never touches it when read is
  // true.
  return Classify(value.ok(), value ? nullptr : &value.error());
}

EarlierRecord EarlierString(const std::wstring& name) {
  const auto value = platform::Sys().registry.ReadString(ProductValue(name));
  return Classify(value.ok(), value ? nullptr : &value.error());
}
