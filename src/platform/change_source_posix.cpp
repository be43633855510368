#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>
#include <cerrno>

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/change_watch.h"
#include "platform/path_name.h"

namespace quorv {
namespace {

// What the followed file tells of itself: its bytes, its size, its name moving away or going.
constexpr std::uint32_t KFileEvents =
    IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVE_SELF | IN_DELETE_SELF;
// What its folder tells of the name: a file made, renamed to or from it, or deleted. Writes
// come from the file's own watch alone: told twice, by the file and by its folder, the events
// of a steady writer would alternate between the two watches, which keeps the system from
// merging them, and cost a read each.
constexpr std::uint32_t KFolderEvents =
    IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_ONLYDIR;

// Linux's inotify: one instance, a watch on the followed file (whichever file the name leads
// to, re-armed when another takes the name) and one on its folder, whose events count only for
// the name. An eventfd ends a wait.
class TInotifySource final : public TChangeSource {
public:
  TInotifySource(int notify, int stop) : FNotify(notify), FStop(stop) {}
  ~TInotifySource() override {
    ::close(FNotify);
    ::close(FStop);
  }
  TInotifySource(const TInotifySource&) = delete;
  TInotifySource& operator=(const TInotifySource&) = delete;

  bool Arm(const std::string& path) override {
    const std::lock_guard lock(FMutex);
    Drop(FFileWatch);
    Drop(FFolderWatch);
    FPath = path;
    FName = FileNameOf(path);
    if (path.empty()) return false;
    const std::string folder(FolderOf(path));
    FFolderWatch =
        ::inotify_add_watch(FNotify, folder.empty() ? "." : folder.c_str(), KFolderEvents);
    FFileWatch = ::inotify_add_watch(FNotify, FPath.c_str(), KFileEvents);
    return FFolderWatch >= 0;
  }

  TWait Wait(std::chrono::milliseconds timeout) override {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      int wait = -1;
      if (timeout.count() >= 0) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        wait = static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
      }
      pollfd fds[] = {{FStop, POLLIN, 0}, {FNotify, POLLIN, 0}};
      const int ready = ::poll(fds, 2, wait);
      if (ready < 0 && errno != EINTR) return TWait::Stopped;  // nothing more can be waited for
      if (fds[0].revents != 0) return TWait::Stopped;
      if (ready > 0 && (fds[1].revents & POLLIN) && TakeEvents()) return TWait::Changed;
      if (ready == 0 && wait >= 0) return TWait::Quiet;
    }
  }

  void Stop() override {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(FStop, &one, sizeof one);
  }

private:
  void Drop(int& watch) {
    if (watch >= 0) ::inotify_rm_watch(FNotify, watch);
    watch = -1;
  }

  // Reads the events waiting; true when one of them is about the armed path.
  bool TakeEvents() {
    alignas(inotify_event) char buffer[16 * 1024];
    bool changed = false;
    for (;;) {
      const ssize_t got = ::read(FNotify, buffer, sizeof buffer);
      if (got <= 0) return changed;
      const std::lock_guard lock(FMutex);
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        changed = Concerns(*event) || changed;
      }
    }
  }

  bool Concerns(const inotify_event& event) {
    if (event.mask & IN_Q_OVERFLOW) return true;  // events were lost: look anyway
    if (event.wd == FFileWatch && FFileWatch >= 0) {
      if (event.mask & IN_IGNORED) FFileWatch = -1;
      // A file renamed away no longer stands at the path: its writes are no news.
      if (event.mask & IN_MOVE_SELF) Drop(FFileWatch);
      return true;
    }
    if (event.wd != FFolderWatch || FFolderWatch < 0) return false;
    if (event.mask & IN_IGNORED) {
      FFolderWatch = -1;  // the folder is gone; looks go on
      return true;
    }
    if (event.len == 0 || FName != event.name) return false;
    // Another file took the name: watch it in place of the one before.
    if (event.mask & (IN_CREATE | IN_MOVED_TO)) {
      Drop(FFileWatch);
      FFileWatch = ::inotify_add_watch(FNotify, FPath.c_str(), KFileEvents);
    }
    return true;
  }

  const int FNotify;
  const int FStop;
  std::mutex FMutex;  // guards what follows
  std::string FPath;
  std::string FName;
  int FFileWatch = -1;
  int FFolderWatch = -1;
};

}  // namespace

std::unique_ptr<TChangeSource> MakeChangeSource() {
  const int notify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (notify < 0) return nullptr;
  const int stop = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (stop < 0) {
    ::close(notify);
    return nullptr;
  }
  return std::make_unique<TInotifySource>(notify, stop);
}

}  // namespace quorv
