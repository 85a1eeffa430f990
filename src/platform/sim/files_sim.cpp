/*
 * Maps Windows-style paths onto a per-instance sandbox folder on the host and carries out file
 * operations there, returning the Windows error code the real call would leave. Most public calls
 * take mutex_ and first check the fault queue for their operation. Each then resolves the path
 * through Resolve into a host path plus a case-folded key. The key indexes the side tables: locks_
 * and image_holds_ decide sharing refusals through LockOf, trust_ moves with renames, and
 * rewrites_ fires once after a copy or move lands. WriteBytes and the Resolve helpers expect the
 * caller to hold the lock already.
 */
#include "platform/sim/files_sim.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cwctype>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "platform/sim/sim_text.h"
#include "support/utf.h"

namespace platform {
namespace fs = std::filesystem;
using support::ErrorCode;
using support::Fail;
using support::PortError;
using support::Status;

namespace {

// The codes Windows' file calls leave in GetLastError.
constexpr std::uint32_t kFileNotFound = 2;
constexpr std::uint32_t kPathNotFound = 3;
constexpr std::uint32_t kAccessDenied = 5;
constexpr std::uint32_t kNotSameDevice = 17;
constexpr std::uint32_t kSharingViolation = 32;
constexpr std::uint32_t kFileExists = 80;
constexpr std::uint32_t kInvalidName = 123;
constexpr std::uint32_t kAlreadyExists = 183;

// Picks the code by whether the folder holding the last name exists: a missing
// "C:\\ProgramData\\x.csv" gives 2, while "C:\\NoSuch\\x.csv" gives 3.
PortError NotFound(const std::wstring& what, bool parent_is_dir) {
  return Fail(ErrorCode::kNotFound, what, parent_is_dir ? kFileNotFound : kPathNotFound);
}
PortError Denied(const std::wstring& what) {
  return Fail(ErrorCode::kAccessDenied, what, kAccessDenied);
}
// Same ErrorCode as Denied; only the Windows code tells a sharing refusal from an access refusal.
PortError Sharing(const std::wstring& what) {
  return Fail(ErrorCode::kAccessDenied, what, kSharingViolation);
}
PortError BadName(const std::wstring& what) {
  return Fail(ErrorCode::kInvalidArgument, what, kInvalidName);
}

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Applied per component, so the drive's colon never trips it, because Resolve starts splitting
// after the colon.
bool HasReservedCharacter(const std::wstring& name) {
  return name.find_first_of(L"<>:\"|?*") != std::wstring::npos;
}

// The inverse of the support::ToUtf8 used when building host paths, so names round-trip as they
// were created.
std::wstring HostName(const fs::path& p) { return support::FromUtf8(p.filename().string()); }

}  // namespace

SimFiles::SimFiles() {
  // mkdtemp fills in the X's in place, giving each SimFiles its own folder so concurrent instances
  // never share files.
  std::string pattern = (fs::temp_directory_path() / "veltrane-sim-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();  // no sandbox, no safe tests
  root_ = pattern;
  for (const wchar_t* folder :
       {L"C:\\Windows\\system32", L"C:\\ProgramData", L"C:\\Program Files",
        L"C:\\Program Files (x86)", L"C:\\Users\\Player\\AppData\\Local\\Temp",
        L"C:\\Users\\Player\\AppData\\Roaming", L"C:\\Users\\Player\\Downloads"}) {
    // Seeding also creates root_/C, the drive folder from which Resolve starts every walk.
    SeedDirectory(folder);
  }
  // Who else may write where, as on a fresh Windows: users may add to the volume root and
  // to ProgramData, own their profile, and may not touch the system's folders.
  SetFolderTrust(L"C:\\", {false, true, true});
  SetFolderTrust(L"C:\\ProgramData", {false, true, true});
  for (const wchar_t* folder : {L"C:\\Windows", L"C:\\Program Files", L"C:\\Program Files (x86)"}) {
    SetFolderTrust(folder, {false, true, false});
  }
  SetFolderTrust(L"C:\\Users\\Player", {false, false, true});
}

// The error_code overload keeps a failing cleanup from throwing out of the destructor.
SimFiles::~SimFiles() {
  std::error_code ec;
  fs::remove_all(root_, ec);
}

std::optional<SimFiles::Resolved> SimFiles::Resolve(const std::wstring& path) const {
  // Step 1: only fully qualified paths ("C:\\..."): the sim has no current directory.
  if (path.size() < 3 || !std::iswalpha(static_cast<wint_t>(path[0])) || path[1] != L':' ||
      !IsSeparator(path[2])) {
    return std::nullopt;
  }
  // Step 2: components, with "." and ".." folded away as GetFullPathNameW does.
  std::vector<std::wstring> parts;
  std::wstring part;
  // Runs one past the end so the final component is flushed like any other, and empty parts from
  // doubled separators are skipped. Example: "C:\\a\\.\\b\\..\\..\\..\\c" leaves only "c", since
  // ".." at the drive root is dropped.
  for (std::size_t i = 3; i <= path.size(); ++i) {
    if (i < path.size() && !IsSeparator(path[i])) {
      part += path[i];
      continue;
    }
    if (part == L"..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != L".") {
      if (HasReservedCharacter(part)) return std::nullopt;
      parts.push_back(part);
    }
    part.clear();
  }
  // Step 3: walk the host tree, taking each existing entry's own spelling.
  Resolved r;
  r.drive = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(path[0])));
  r.host = root_ / std::string(1, static_cast<char>(r.drive));
  r.key = std::wstring(1, r.drive) + L":";
  r.parent_is_dir = true;
  std::error_code ec;
  for (const std::wstring& name : parts) {
    // Updated before each component, so after the loop it tells whether the folder holding the
    // last name is a directory. For "C:\\", which has no parts, it stays true.
    r.parent_is_dir = fs::is_directory(r.host, ec);
    std::wstring actual = name;
    // The exact spelling is found without reading the whole folder.
    if (r.parent_is_dir && !fs::exists(r.host / support::ToUtf8(name), ec)) {
      for (const auto& entry : fs::directory_iterator(r.host, ec)) {
        if (sim::EqualsIgnoreCase(HostName(entry.path()), name)) {
          actual = HostName(entry.path());
          break;
        }
      }
    }
    r.host /= support::ToUtf8(actual);
    // The key uses the folded name, not the spelling found on disk. So "c:/WINDOWS/System32" and
    // "C:\\Windows\\system32" share one key, and with it one lock, trust and rewrite entry.
    r.key += L"\\" + sim::FoldCase(name);
  }
  return r;
}

// Caller holds mutex_. An explicit SetLock mark wins; only when there is none does a running-image
// hold show as kInUse.
FileLock SimFiles::LockOf(const Resolved& r) const {
  const auto it = locks_.find(r.key);
  const FileLock set = it == locks_.end() ? FileLock::kNone : it->second;
  return set == FileLock::kNone && image_holds_.count(r.key) != 0 ? FileLock::kInUse : set;
}

bool SimFiles::Exists(const std::wstring& path) {
  std::lock_guard lock(mutex_);
  const auto r = Resolve(path);
  std::error_code ec;
  // Unresolvable paths and host errors both read as absent rather than failing.
  return r && fs::exists(r->host, ec);
}

bool SimFiles::IsDirectory(const std::wstring& path) {
  std::lock_guard lock(mutex_);
  const auto r = Resolve(path);
  std::error_code ec;
  return r && fs::is_directory(r->host, ec);
}

Status SimFiles::CreateDirectory(const std::wstring& path) {
  std::lock_guard lock(mutex_);
  // Faults are taken before the path is checked, so an injected failure fires, and uses up one
  // queued fault, even for a malformed path.
  if (auto fault = faults_.Take(FileOp::kCreateDirectory, path)) return *fault;
  const auto r = Resolve(path);
  if (!r) return BadName(path);
  std::error_code ec;
  // Checked before the parent, so an existing path always reports already-exists. Only one level
  // is created, and a missing parent gives the path-not-found code.
  if (fs::exists(r->host, ec)) return Fail(ErrorCode::kAlreadyExists, path, kAlreadyExists);
  if (!r->parent_is_dir) return NotFound(path, false);
  if (!fs::create_directory(r->host, ec)) return Fail(ErrorCode::kFailed, path, 31);
  return {};
}

namespace {

// FILETIME counts 100-ns units from 1601; the host's file clock converts through Unix time.
using FileTimeUnits = std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>;
constexpr std::int64_t kUnixEpochAsFileTime = 116444736000000000;

}  // namespace

// Caller holds mutex_.
support::Result<SimFiles::Resolved> SimFiles::ResolveExisting(const std::wstring& path) const {
  auto r = Resolve(path);
  if (!r) return BadName(path);
  std::error_code ec;
  if (!fs::exists(r->host, ec)) return NotFound(path, r->parent_is_dir);
  return *std::move(r);
}

support::Result<std::uint64_t> SimFiles::LastWriteTime(const std::wstring& path) {
  std::lock_guard lock(mutex_);
  const auto r = ResolveExisting(path);
  if (!r) return r.error();
  std::error_code ec;
  const fs::file_time_type written = fs::last_write_time(r->host, ec);
  if (ec) return Fail(ErrorCode::kFailed, path, 31);
  const auto since_unix = std::chrono::duration_cast<FileTimeUnits>(
                              std::chrono::file_clock::to_sys(written).time_since_epoch())
                              .count();
  // Example: one second after the Unix epoch is 10,000,000 units, which gives 116444736010000000.
  return static_cast<std::uint64_t>(since_unix + kUnixEpochAsFileTime);
}

void SimFiles::SetLastWriteTime(const std::wstring& path, std::uint64_t filetime) {
  std::lock_guard lock(mutex_);
  const auto r = Resolve(path);
  if (!r) return;
  // The inverse of LastWriteTime's conversion. Bad paths and host errors are ignored without a
  // report, as befits a test control.
  const std::chrono::sys_time<FileTimeUnits> when(
      FileTimeUnits(static_cast<std::int64_t>(filetime) - kUnixEpochAsFileTime));
  std::error_code ec;
  fs::last_write_time(r->host,
                      std::chrono::time_point_cast<fs::file_time_type::duration>(
                          std::chrono::file_clock::from_sys(when)),
                      ec);
}

support::Result<std::string> SimFiles::ReadAll(const std::wstring& path) {
  std::lock_guard lock(mutex_);
  if (auto fault = faults_.Take(FileOp::kRead, path)) return *fault;
  const auto r = ResolveExisting(path);
  if (!r) return r.error();
  std::error_code ec;
  // Opening a folder as a file is refused with access denied, as CreateFile does on Windows.
  if (fs::is_directory(r->host, ec)) return Denied(path);
  // Only an exclusive hold blocks reading; kInUse and kHeld both share reads.
  if (LockOf(*r) == FileLock::kExclusive) return Sharing(path);
  std::ifstream in(r->host, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Caller must hold mutex_. Unlike reading, any lock, even kInUse or kHeld, refuses the write. A
// missing file is created, and truncation happens only after all checks pass.
Status SimFiles::WriteBytes(const std::wstring& path, std::string_view bytes, bool append) {
  const auto r = Resolve(path);
  if (!r) return BadName(path);
  std::error_code ec;
  if (!r->parent_is_dir) return NotFound(path, false);
  if (fs::is_directory(r->host, ec)) return Denied(path);
  if (LockOf(*r) != FileLock::kNone) return Sharing(path);
  std::ofstream out(r->host, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing before testing the stream folds open, write and flush failures into one check.
  out.close();
  if (!out) return Fail(ErrorCode::kFailed, path, 31);
  return {};
}

Status SimFiles::WriteNew(const std::wstring& path, std::string_view bytes) {
  std::lock_guard lock(mutex_);
  if (auto fault = faults_.Take(FileOp::kWrite, path)) return *fault;
  return WriteBytes(path, bytes, false);
}

Status SimFiles::Append(const std::wstring& path, std::string_view bytes) {
  std::lock_guard lock(mutex_);
  if (auto fault = faults_.Take(FileOp::kAppend, path)) return *fault;
  return WriteBytes(path, bytes, true);
}

Status SimFiles::MoveReplace(const std::wstring& from, const std::wstring& to) {
  std::lock_guard lock(mutex_);
  // The fault queue is keyed by the source path only.
  if (auto fault = faults_.Take(FileOp::kMove, from)) return *fault;
  const auto src = Resolve(from);
  const auto dst = Resolve(to);
  if (!src) return BadName(from);
  if (!dst) return BadName(to);
  std::error_code ec;
  // Step 1: the source must exist and be openable for a rename (a running exe is).
  if (!fs::exists(src->host, ec)) return NotFound(from, src->parent_is_dir);
  // kInUse is let through: a running executable may be renamed, just not written or deleted.
  if (LockOf(*src) == FileLock::kExclusive || LockOf(*src) == FileLock::kHeld) {
    return Sharing(from);
  }
  // Keys fold case, so this also covers spellings that differ only in case; the disk is left
  // untouched.
  if (src->key == dst->key) return {};  // same file: nothing to replace
  // Step 2: the target folder must exist, and an existing target must be a file that
  // nobody holds open: a folder or a running exe cannot be replaced.
  if (!dst->parent_is_dir) return NotFound(to, false);
  // Checked after the target folder, so a missing folder on another drive reports path-not-found
  // first.
  if (src->drive != dst->drive) return Fail(ErrorCode::kFailed, to, kNotSameDevice);
  if (fs::exists(dst->host, ec)) {
    // A folder may move to a new name but never onto an existing entry, and no file may replace a
    // folder.
    if (fs::is_directory(dst->host, ec) || fs::is_directory(src->host, ec)) return Denied(to);
    if (LockOf(*dst) != FileLock::kNone) return Denied(to);
  }
  // On the host, rename replaces an existing target file, which the checks above have allowed.
  fs::rename(src->host, dst->host, ec);
  if (ec) return Fail(ErrorCode::kFailed, from, 31);
  // Step 3: whoever held the old name now holds the new one, and the file keeps its owner
  // and rights, as a rename on one volume does.
  if (const auto it = locks_.find(src->key); it != locks_.end()) {
    const FileLock held = it->second;
    locks_.erase(it);
    locks_[dst->key] = held;
  }
  // The replaced target's trust record is dropped first. An unrecorded source then leaves the new
  // name inheriting from the folder above, rather than keeping the old file's record.
  trust_.erase(dst->key);
  if (const auto it = trust_.find(src->key); it != trust_.end()) {
    const FolderTrust kept = it->second;
    trust_.erase(it);
    trust_[dst->key] = kept;
  }
  // extract removes the entry, so the rewrite fires once, on the first move or copy that lands at
  // this key.
  if (const auto rewrite = rewrites_.extract(dst->key)) {
    std::ofstream(dst->host, std::ios::binary | std::ios::trunc) << rewrite.mapped();
  }
  return {};
}

Status SimFiles::Copy(const std::wstring& from, const std::wstring& to, bool overwrite) {
  std::lock_guard lock(mutex_);
  if (auto fault = faults_.Take(FileOp::kCopy, from)) return *fault;
  const auto src = Resolve(from);
  const auto dst = Resolve(to);
  if (!src) return BadName(from);
  if (!dst) return BadName(to);
  std::error_code ec;
  if (!fs::exists(src->host, ec)) return NotFound(from, src->parent_is_dir);
  if (fs::is_directory(src->host, ec)) return Denied(from);
  if (LockOf(*src) == FileLock::kExclusive) return Sharing(from);
  if (!dst->parent_is_dir) return NotFound(to, false);
  if (fs::exists(dst->host, ec)) {
    // Checked before the directory test, so overwrite=false onto an existing folder reports
    // file-exists.
    if (!overwrite) return Fail(ErrorCode::kAlreadyExists, to, kFileExists);
    if (fs::is_directory(dst->host, ec)) return Denied(to);
    // Copying a file onto itself is refused as a sharing violation.
    if (LockOf(*dst) != FileLock::kNone || src->key == dst->key) return Sharing(to);
  }
  // overwrite_existing is always passed because the overwrite choice was already enforced above.
  fs::copy_file(src->host, dst->host, fs::copy_options::overwrite_existing, ec);
  if (ec) return Fail(ErrorCode::kFailed, to, 31);
  if (const auto rewrite = rewrites_.extract(dst->key)) {
    std::ofstream(dst->host, std::ios::binary | std::ios::trunc) << rewrite.mapped();
  }
  return {};
}

void SimFiles::RewriteAfterNextCopy(const std::wstring& to, std::string bytes) {
  std::lock_guard lock(mutex_);
  // A later call for the same key replaces the pending bytes; unresolvable paths are ignored.
  if (const auto r = Resolve(to)) rewrites_[r->key] = std::move(bytes);
}

Status SimFiles::Delete(const std::wstring& path) {
  std::lock_guard lock(mutex_);
  if (auto fault = faults_.Take(FileOp::kDelete, path)) return *fault;
  const auto r = ResolveExisting(path);
  if (!r) return r.error();
  std::error_code ec;
  // Any lock refuses a delete, reported as access denied rather than as a sharing violation.
  if (fs::is_directory(r->host, ec) || LockOf(*r) != FileLock::kNone) return Denied(path);
  if (!fs::remove(r->host, ec)) return Fail(ErrorCode::kFailed, path, 31);
  // Dropping the trust record means a file later created at this name inherits trust instead of
  // reusing the deleted file's record.
  trust_.erase(r->key);
  return {};
}

Status SimFiles::RemoveEmptyDirectory(const std::wstring& path) {
  std::lock_guard lock(mutex_);
  if (auto fault = faults_.Take(FileOp::kRemoveDirectory, path)) return *fault;
  const auto r = ResolveExisting(path);
  if (!r) return r.error();
  std::error_code ec;
  // The checks run in order: missing, not a folder, not empty. Each gives its own Windows code.
  if (!fs::is_directory(r->host, ec)) return Fail(ErrorCode::kFailed, path, 267);
  if (!fs::is_empty(r->host, ec)) return Fail(ErrorCode::kFailed, path, 145);
  if (!fs::remove(r->host, ec)) return Fail(ErrorCode::kFailed, path, 31);
  return {};
}

Status SimFiles::DeleteAtReboot(const std::wstring& path) {
  std::lock_guard lock(mutex_);
  if (auto fault = faults_.Take(FileOp::kDeleteAtReboot, path)) return *fault;
  // Stored as given, unresolved and unchecked, so duplicates and spellings reach
  // PendingRebootDeletes unchanged.
  reboot_deletes_.push_back(path);
  return {};
}

std::vector<std::wstring> SimFiles::PendingRebootDeletes() {
  std::lock_guard lock(mutex_);
  return reboot_deletes_;
}

std::vector<std::wstring> SimFiles::List(const std::wstring& folder, const std::wstring& pattern) {
  std::lock_guard lock(mutex_);
  std::vector<std::wstring> names;
  // A queued list fault yields an empty list, and its error code is discarded, since List cannot
  // report one.
  if (faults_.Take(FileOp::kList, folder)) return names;
  const auto r = Resolve(folder);
  std::error_code ec;
  if (!r || !fs::is_directory(r->host, ec)) return names;
  for (const auto& entry : fs::directory_iterator(r->host, ec)) {
    const std::wstring name = HostName(entry.path());
    // Folders are left out; only files matching the pattern are returned.
    if (!entry.is_directory(ec) && sim::MatchesPattern(name, pattern)) names.push_back(name);
  }
  // Sorted by code unit, so uppercase names come before lowercase ones.
  std::sort(names.begin(), names.end());
  return names;
}

void SimFiles::FailNext(FileOp op, ErrorCode code, std::uint32_t win32_error) {
  std::lock_guard lock(mutex_);
  faults_.Add(op, code, win32_error);
}

void SimFiles::SetLock(const std::wstring& path, FileLock held) {
  std::lock_guard lock(mutex_);
  const auto r = Resolve(path);
  if (!r) return;
  if (held == FileLock::kNone) {
    // Erasing rather than storing kNone lets LockOf fall back to a running-image hold.
    locks_.erase(r->key);
  } else {
    locks_[r->key] = held;
  }
}

void SimFiles::CreateParents(const fs::path& host) {
  std::error_code ec;
  // Errors are ignored, and folders that already exist are fine.
  fs::create_directories(host, ec);
}

// Bypasses faults, locks and trust, since it sets up the machine's state before the program acts.
void SimFiles::Seed(const std::wstring& path, std::string_view bytes) {
  std::lock_guard lock(mutex_);
  const auto r = Resolve(path);
  if (!r) std::abort();  // a test seeding a path Windows could not hold is a broken test
  CreateParents(r->host.parent_path());
  std::ofstream out(r->host, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void SimFiles::SeedDirectory(const std::wstring& path) {
  std::lock_guard lock(mutex_);
  const auto r = Resolve(path);
  if (!r) std::abort();
  CreateParents(r->host);
}

// Returns an empty path for anything Resolve rejects.
fs::path SimFiles::HostPath(const std::wstring& path) {
  std::lock_guard lock(mutex_);
  const auto r = Resolve(path);
  return r ? r->host : fs::path();
}

}  // namespace platform
