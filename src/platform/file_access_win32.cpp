#include "platform/file_access.h"

#include <windows.h>

#include <algorithm>

#include "platform/win32_text.h"

namespace quorv {
namespace {

// The writer of a followed log must stay free to write, rename and delete it while it is open
// here: a reader that denies any of these breaks the writer's rotation.
constexpr DWORD KShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// The most one ReadFile call is asked for; ReadAt may always return fewer bytes.
constexpr std::size_t KMaxRead = std::size_t{1} << 30;

struct THandleClose {
  void operator()(HANDLE handle) const noexcept { ::CloseHandle(handle); }
};
using THandle = std::unique_ptr<void, THandleClose>;

// The regular file at `path` opened with `access`, sharing everything; null for anything else
// (no such file, a folder, a device, a pipe, a path that is not UTF-8).
THandle OpenRegular(const std::string& path, DWORD access) {
  const std::optional<std::wstring> wide = WideOf(path);
  if (!wide || wide->empty()) return nullptr;
  // A folder cannot be opened without FILE_FLAG_BACKUP_SEMANTICS, so it fails here.
  HANDLE handle = ::CreateFileW(wide->c_str(), access, KShareAll, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  THandle owned(handle);
  if (::GetFileType(handle) != FILE_TYPE_DISK) return nullptr;
  return owned;
}

std::optional<TFileProbe> ProbeOf(HANDLE handle) {
  LARGE_INTEGER size{};
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileSizeEx(handle, &size) || size.QuadPart < 0 ||
      !::GetFileInformationByHandle(handle, &info)) {
    return std::nullopt;
  }
  return TFileProbe{static_cast<std::uint64_t>(size.QuadPart),
                    {info.dwVolumeSerialNumber, (std::uint64_t{info.nFileIndexHigh} << 32) |
                                                    std::uint64_t{info.nFileIndexLow}}};
}

// Safe to call from several threads at once: each ReadFile names its offset in an OVERLAPPED of
// its own, the system completes calls on a handle opened without FILE_FLAG_OVERLAPPED one after
// another, and the file pointer they move is used by no read.
class TWin32OpenFile final : public TOpenFile {
public:
  explicit TWin32OpenFile(THandle handle) : FHandle(std::move(handle)) {}

  std::optional<TFileProbe> Probe() const override { return ProbeOf(FHandle.get()); }

  std::optional<std::size_t> ReadAt(std::uint64_t offset, std::span<char> into) override {
    if (into.empty()) return 0;
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    const auto want = static_cast<DWORD>(std::min(into.size(), KMaxRead));
    DWORD got = 0;
    if (::ReadFile(FHandle.get(), into.data(), want, &got, &at)) return got;
    if (::GetLastError() == ERROR_HANDLE_EOF) return 0;
    return std::nullopt;
  }

private:
  THandle FHandle;
};

}  // namespace

bool TLocalFileSystem::Exists(const std::string& path) const {
  const std::optional<std::wstring> wide = WideOf(path);
  if (!wide || wide->empty()) return false;
  const DWORD attributes = ::GetFileAttributesW(wide->c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::optional<TFileProbe> TLocalFileSystem::Probe(const std::string& path) const {
  const THandle file = OpenRegular(path, FILE_READ_ATTRIBUTES);
  if (!file) return std::nullopt;
  return ProbeOf(file.get());
}

std::unique_ptr<TOpenFile> TLocalFileSystem::Open(const std::string& path) const {
  THandle file = OpenRegular(path, GENERIC_READ);
  if (!file) return nullptr;
  return std::make_unique<TWin32OpenFile>(std::move(file));
}

std::string ExecutablePath() {
  // Long paths may exceed MAX_PATH; the call cuts the name short when the buffer is too small.
  constexpr std::size_t KLongest = 32768;
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    if (n < buffer.size()) {
      buffer.resize(n);
      return Utf8Of(buffer).value_or(std::string());
    }
    if (buffer.size() >= KLongest) return {};
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace quorv
