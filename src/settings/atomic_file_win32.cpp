/*
 * Supplies the same replacement steps and lookups through Win32 and the C runtime. Each path is
 * first converted to UTF-16, and one that does not convert fails the step or, in cleanup, is
 * skipped. Files are written through C runtime descriptors, while renaming, attributes and link
 * resolution use Win32 calls directly.
 */
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <climits>

#include "platform/path_name.h"
#include "platform/win32_text.h"
#include "settings/atomic_file.h"
#include "settings/atomic_file_system.h"

namespace quorv {
namespace {

// With a narrower share mode, opening would fail while another program holds the file open for an
// access left out here.
constexpr DWORD KShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// FILETIME counts 100-nanosecond steps.
constexpr ULONGLONG KFileTimeSecond = 10'000'000;

ULONGLONG TicksOf(const FILETIME& time) {
  // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined;
  // high 1 and low 0 give 4294967296.
  return (ULONGLONG{time.dwHighDateTime} << 32) | time.dwLowDateTime;
}

// The path that GetFinalPathNameByHandleW gives, without its "\\?\" prefix where the path
// can be spelt without it.
std::wstring WithoutLongPrefix(std::wstring path) {
  // The prefix is 8 characters long, so "\\?\UNC\server\share" becomes "\\server\share".
  if (path.starts_with(LR"(\\?\UNC\)")) return LR"(\\)" + path.substr(8);
  // Only a drive path loses the prefix: "\\?\C:\a" has its colon at index 5 and becomes "C:\a".
  // Other forms, such as a volume name, need the prefix and keep it.
  if (path.starts_with(LR"(\\?\)") && path.size() > 6 && path[5] == L':') return path.substr(4);
  return path;
}

}  // namespace

namespace atomic_file {

// Returning true lets ReplaceFileAtomically go on to the write.
bool SetMode(int, unsigned) { return true; }

bool Close(int fd) { return ::_close(fd) == 0; }

void Remove(const std::string& path) {
  if (const std::optional<std::wstring> wide = WideOf(path)) ::DeleteFileW(wide->c_str());
}

// MOVEFILE_WRITE_THROUGH has made the rename durable; a folder cannot be flushed on Windows.
void SyncFolderOf(const std::string&) {}

void RemoveStaleTemps(const std::string& path) {
  const std::string_view folder = FolderOf(path);
  const std::string_view name = FileNameOf(path);
  const std::optional<std::wstring> wideFolder = WideOf(folder);
  // The wildcard only narrows the listing: for "a.ini" it also finds ".a.ini.bak", which
  // IsTempNameOf then rejects.
  const std::optional<std::wstring> search =
      WideOf(std::string(folder) + "." + std::string(name) + ".*");
  if (!wideFolder || !search) return;
  WIN32_FIND_DATAW entry{};
  HANDLE find = ::FindFirstFileW(search->c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return;
  FILETIME now{};
  ::GetSystemTimeAsFileTime(&now);
  do {
    // In this do loop, continue still runs FindNextFileW, so a skipped entry does not stall the
    // search.
    if ((entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
      continue;
    const std::optional<std::string> entryName = Utf8Of(entry.cFileName);
    if (!entryName || !IsTempNameOf(*entryName, name)) continue;
    const ULONGLONG changed = TicksOf(entry.ftLastWriteTime);
    // This is 3600 times 10,000,000, or 36,000,000,000 ticks, which needs more than 32 bits.
    const ULONGLONG stale = static_cast<ULONGLONG>(KStaleTempSeconds) * KFileTimeSecond;
    // The first test guards the unsigned subtraction: a file time later than now would wrap to a
    // huge age and get the file deleted.
    if (TicksOf(now) > changed && TicksOf(now) - changed > stale) {
      ::DeleteFileW((*wideFolder + entry.cFileName).c_str());
    }
  } while (::FindNextFileW(find, &entry));
  ::FindClose(find);
}

}  // namespace atomic_file

int TReplaceOps::Create(const std::string& path, unsigned) const {
  const std::optional<std::wstring> wide = WideOf(path);
  if (!wide) {
    // ReplaceFileAtomically tries further names only after EEXIST, so this value ends its loop at
    // once.
    errno = EINVAL;
    return -1;
  }
  // _O_BINARY stops the runtime from turning each LF into CR LF, so the file holds exactly the
  // given bytes. _O_NOINHERIT keeps the descriptor from child processes.
  return ::_wopen(wide->c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                  _S_IREAD | _S_IWRITE);
}

bool TReplaceOps::Write(int fd, std::string_view bytes) const {
  while (!bytes.empty()) {
    // _write returns its count as an int, so a piece stays within INT_MAX to keep that count from
    // turning negative. Longer text takes several rounds.
    const auto piece = static_cast<unsigned>(std::min<std::size_t>(bytes.size(), INT_MAX));
    const int wrote = ::_write(fd, bytes.data(), piece);
    if (wrote < 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return true;
}

bool TReplaceOps::Sync(int fd) const { return ::_commit(fd) == 0; }

bool TReplaceOps::Rename(const std::string& from, const std::string& to) const {
  const std::optional<std::wstring> wideFrom = WideOf(from);
  const std::optional<std::wstring> wideTo = WideOf(to);
  if (!wideFrom || !wideTo) return false;
  return ::MoveFileExW(wideFrom->c_str(), wideTo->c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

// A read-only file, or one whose permissions do not let the user open it for writing. (Opening
// alone does not tell under Wine run as root, which ignores the read-only mark.)
bool TReplaceOps::MayWrite(const std::string& path) const {
  const std::optional<std::wstring> wide = WideOf(path);
  if (!wide) return false;
  const DWORD attributes = ::GetFileAttributesW(wide->c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    return false;
  }
  // OPEN_EXISTING neither creates nor empties the file, so this trial leaves its contents alone.
  HANDLE handle =
      ::CreateFileW(wide->c_str(), GENERIC_WRITE, KShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  ::CloseHandle(handle);
  return true;
}

std::optional<std::string> FollowLinks(std::string path) {
  const std::optional<std::wstring> wide = WideOf(path);
  if (!wide) return std::nullopt;
  const DWORD attributes = ::GetFileAttributesW(wide->c_str());
  // A path at which nothing can be examined comes back unchanged, so a file yet to be created
  // passes through.
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    return path;
  }
  // Opening follows every link on the way; the handle then tells the file's own path.
  HANDLE handle = ::CreateFileW(wide->c_str(), 0, KShareAll, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  std::wstring final(MAX_PATH, L'\0');
  DWORD length = ::GetFinalPathNameByHandleW(handle, final.data(), static_cast<DWORD>(final.size()),
                                             VOLUME_NAME_DOS);
  // On success the length leaves out the terminating null; when the buffer is too small it is the
  // size needed, null included. A path of 300 characters first gives 301, and the second call then
  // returns 300.
  if (length >= final.size()) {
    final.resize(length);
    length = ::GetFinalPathNameByHandleW(handle, final.data(), static_cast<DWORD>(final.size()),
                                         VOLUME_NAME_DOS);
  }
  ::CloseHandle(handle);
  // Zero means the call failed, and a length still too large means the path grew between the two
  // calls.
  if (length == 0 || length >= final.size()) return std::nullopt;
  final.resize(length);
  return Utf8Of(WithoutLongPrefix(std::move(final)));
}

std::optional<unsigned> PermissionBits(const std::string& path) {
  const std::optional<std::wstring> wide = WideOf(path);
  if (!wide) return std::nullopt;
  const DWORD attributes = ::GetFileAttributesW(wide->c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
  // As `keepMode` these bits are not applied here, since Create and SetMode ignore them; having a
  // value is what makes ReplaceFileAtomically check MayWrite.
  return (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444u : 0666u;
}

}  // namespace quorv
