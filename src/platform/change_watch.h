#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace quorv {

// Tells the follower that the file at a path may have changed, so that it looks at once rather
// than at its next once-a-second look. A notification is a hint, never a finding: one that is
// lost or late changes only how soon a change is seen.
class TChangeWatch {
public:
  using TChanged = std::function<void()>;

  virtual ~TChangeWatch() = default;
  // Follower's thread. Watches the file at `path` from now on, in place of what was watched:
  // its writes and truncations, and in its folder the name's creation, renaming and deletion,
  // so that a file that replaces it is watched too. Each change then calls `changed` on the
  // follower's thread, soon after; changes close together call it once. Once Watch returns,
  // the `changed` given before is never called again. An empty path watches nothing. False
  // when no notification can be had for `path` (its folder cannot be watched, the system's
  // watches are used up, or the system has none): only looks find its changes.
  virtual bool Watch(const std::string& path, TChanged changed) = 0;
};

// How the operating system's notifications are waited for, one implementation per system
// (change_source_posix.cpp: inotify; change_source_win32.cpp: ReadDirectoryChangesW).
class TChangeSource {
public:
  enum class TWait {
    Changed,  // the armed path changed
    Quiet,    // the time ran out first
    Stopped,  // Stop was called
  };

  virtual ~TChangeSource() = default;
  // Any thread, one call at a time. Reports changes of `path` and its name in its folder from
  // now on, and no longer those of the path armed before; an empty path arms nothing. False
  // when its folder cannot be watched.
  virtual bool Arm(const std::string& path) = 0;
  // The waiting thread: waits for a change of the armed path, at most `timeout` long
  // (negative: without limit).
  virtual TWait Wait(std::chrono::milliseconds timeout) = 0;
  // Any thread: the running Wait, and every later one, returns Stopped.
  virtual void Stop() = 0;
};

// The system's change source; nullptr when it has none to give (no inotify instance left).
[[nodiscard]] std::unique_ptr<TChangeSource> MakeChangeSource();

// How long a change waits for the next before it is told: a burst of writes is told once, a
// few milliseconds after its last write.
inline constexpr std::chrono::milliseconds KChangeSettle{3};
// The longest a change waits while writes keep coming, so that a steady writer is still seen
// at once.
inline constexpr std::chrono::milliseconds KChangeSettleLimit{20};
// After a burst that outlasted the limit (a writer that does not pause), the least time before
// the next change is told: a steady writer costs a few looks a second, not one per write.
inline constexpr std::chrono::milliseconds KSteadyChangeGap{100};

// The operating system's notifications, waited for on a thread of its own and handed to `post`,
// which must run them later on the follower's thread (an event loop's queue). At most one is
// posted at a time. The follower's thread must outlive nothing posted: a call posted but not
// yet run when the watch is destroyed or re-armed does nothing.
class TSystemChangeWatch final : public TChangeWatch {
public:
  using TPost = std::function<void(std::function<void()>)>;

  // `source` null: the system's. A null source from the system watches nothing.
  explicit TSystemChangeWatch(TPost post, std::unique_ptr<TChangeSource> source = nullptr,
                              std::chrono::milliseconds settle = KChangeSettle);
  ~TSystemChangeWatch() override;
  TSystemChangeWatch(const TSystemChangeWatch&) = delete;
  TSystemChangeWatch& operator=(const TSystemChangeWatch&) = delete;

  bool Watch(const std::string& path, TChanged changed) override;

private:
  // Whom a change is told to; replaced, and the old one silenced, by each Watch.
  struct TTarget {
    TChanged Changed;
    bool Live = true;          // follower's thread only
    std::atomic<bool> Posted;  // a call is in the queue
  };

  void Loop();
  // Sleeps `time` on the watch's thread; true when the watch is being destroyed meanwhile.
  bool Rest(std::chrono::milliseconds time);
  void Tell();

  TPost FPost;
  std::unique_ptr<TChangeSource> FSource;
  std::chrono::milliseconds FSettle;
  std::mutex FMutex;  // guards FTarget and FStopping
  std::shared_ptr<TTarget> FTarget;
  bool FStopping = false;
  std::condition_variable FStop;
  std::thread FThread;
};

}  // namespace quorv
