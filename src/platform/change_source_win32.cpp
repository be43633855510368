#include <windows.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "platform/change_watch.h"
#include "platform/win32_text.h"

namespace quorv {
namespace {

// Names made, renamed or deleted in the folder, and sizes and write times changed.
constexpr DWORD KFolderChanges =
    FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE;

struct THandleClose {
  void operator()(HANDLE handle) const noexcept {
    if (handle && handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
  }
};
using THandle = std::unique_ptr<void, THandleClose>;

// The followed file's folder, read with ReadDirectoryChangesW through overlapped I/O on the
// waiting thread; its changes count only for the followed name. Arm opens the new folder and
// hands it to the waiting thread, which lets go of the one before.
class TFolderChangeSource final : public TChangeSource {
public:
  TFolderChangeSource(THandle stop, THandle armed, THandle done)
      : FStop(std::move(stop)), FArmed(std::move(armed)), FDone(std::move(done)) {
    FOverlapped.hEvent = FDone.get();
  }
  ~TFolderChangeSource() override { Release(); }
  TFolderChangeSource(const TFolderChangeSource&) = delete;
  TFolderChangeSource& operator=(const TFolderChangeSource&) = delete;

  bool Arm(const std::string& path) override {
    THandle folder;
    std::wstring name;
    if (const std::optional<std::wstring> wide = WideOf(path); wide && !wide->empty()) {
      const std::wstring_view whole(*wide);
      // The name is what follows the last separator; its folder the rest, or the current one.
      const std::size_t at = whole.find_last_of(L"\\/:");
      name = whole.substr(at == std::wstring_view::npos ? 0 : at + 1);
      std::wstring place(at == std::wstring_view::npos ? std::wstring_view(L".")
                                                       : whole.substr(0, at + 1));
      HANDLE handle =
          ::CreateFileW(place.c_str(), FILE_LIST_DIRECTORY,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
      if (handle != INVALID_HANDLE_VALUE) folder.reset(handle);
    }
    const bool watched = folder != nullptr;
    std::unique_lock lock(FMutex);
    FNext = std::move(folder);
    FNextName = std::move(name);
    FRearm = true;
    ::SetEvent(FArmed.get());
    // Changes are told only from the waiting thread's first read of the folder on: wait for it,
    // so that a change right after Arm is not lost (a bound, should the thread not be waiting).
    FTaken.wait_for(lock, std::chrono::seconds(1), [this] { return !FRearm; });
    return watched;
  }

  TWait Wait(std::chrono::milliseconds timeout) override {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      TakeArmed();
      if (FFolder && !FReading) Read();
      DWORD wait = INFINITE;
      if (timeout.count() >= 0) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        wait = static_cast<DWORD>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
      }
      const HANDLE events[] = {FStop.get(), FArmed.get(), FDone.get()};
      const DWORD woken = ::WaitForMultipleObjects(FReading ? 3 : 2, events, FALSE, wait);
      if (woken == WAIT_OBJECT_0) return TWait::Stopped;
      if (woken == WAIT_TIMEOUT) return TWait::Quiet;
      if (woken == WAIT_OBJECT_0 + 2 && Finished()) return TWait::Changed;
      if (woken == WAIT_FAILED) return TWait::Stopped;
    }
  }

  void Stop() override { ::SetEvent(FStop.get()); }

private:
  // Waiting thread: swaps in the folder Arm opened.
  void TakeArmed() {
    const std::lock_guard lock(FMutex);
    if (!FRearm) return;
    Release();
    FFolder = std::move(FNext);
    FName = std::move(FNextName);
    if (FFolder) Read();
    FRearm = false;
    FTaken.notify_all();
  }

  // Waiting thread: ends the read on the folder held, waiting until the system lets go of the
  // buffer, and closes it.
  void Release() {
    if (FReading) {
      ::CancelIoEx(FFolder.get(), &FOverlapped);
      DWORD ignored = 0;
      ::GetOverlappedResult(FFolder.get(), &FOverlapped, &ignored, TRUE);
      FReading = false;
    }
    FFolder.reset();
  }

  void Read() {
    ::ResetEvent(FDone.get());
    FReading = ::ReadDirectoryChangesW(FFolder.get(), FBuffer, sizeof FBuffer, FALSE,
                                       KFolderChanges, nullptr, &FOverlapped, nullptr) != 0;
    // A folder that cannot be read this way (some network shares): looks alone find changes.
    if (!FReading) FFolder.reset();
  }

  // The read ended: true when it tells of the followed name, or lost what it would have told.
  bool Finished() {
    FReading = false;
    DWORD got = 0;
    if (!::GetOverlappedResult(FFolder.get(), &FOverlapped, &got, FALSE)) return true;
    if (got == 0) return true;  // more changes than the buffer held
    bool concerns = false;
    for (DWORD at = 0;;) {
      const auto* info = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(FBuffer + at);
      const int length = static_cast<int>(info->FileNameLength / sizeof(WCHAR));
      // Names on Windows match in any letter case.
      if (::CompareStringOrdinal(info->FileName, length, FName.c_str(),
                                 static_cast<int>(FName.size()), TRUE) == CSTR_EQUAL) {
        concerns = true;
      }
      if (info->NextEntryOffset == 0) break;
      at += info->NextEntryOffset;
    }
    return concerns;
  }

  THandle FStop;
  THandle FArmed;
  THandle FDone;
  // The waiting thread's: the folder read, the name that counts, the read under way.
  THandle FFolder;
  std::wstring FName;
  bool FReading = false;
  OVERLAPPED FOverlapped{};
  alignas(DWORD) BYTE FBuffer[32 * 1024];

  std::mutex FMutex;  // guards what follows: what Arm hands to the waiting thread
  std::condition_variable FTaken;
  THandle FNext;
  std::wstring FNextName;
  bool FRearm = false;
};

THandle MakeEvent(BOOL manual) { return THandle(::CreateEventW(nullptr, manual, FALSE, nullptr)); }

}  // namespace

std::unique_ptr<TChangeSource> MakeChangeSource() {
  THandle stop = MakeEvent(TRUE);
  THandle armed = MakeEvent(FALSE);
  THandle done = MakeEvent(TRUE);
  if (!stop || !armed || !done) return nullptr;
  return std::make_unique<TFolderChangeSource>(std::move(stop), std::move(armed), std::move(done));
}

}  // namespace quorv
