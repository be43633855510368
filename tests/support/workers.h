#pragma once

// Workers for driving a follower from a test or a tool, without threads.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <utility>

#include "follower/worker.h"

namespace quorv {

// Runs each work before Run returns, then its `woken`: a follower's reads end within the call
// that starts them.
class TInlineWorker final : public TWorker {
public:
  void Run(TWork work, std::function<void()> woken) override {
    work([] {});
    woken();
  }
};

// Keeps each work until the test runs it, so that a test can act while a read is running.
class TManualWorker final : public TWorker {
public:
  void Run(TWork work, std::function<void()> woken) override {
    FQueue.push_back({std::move(work), std::move(woken)});
  }
  std::size_t Waiting() const noexcept { return FQueue.size(); }
  // Runs the oldest work, its wakes delivered at once, then its `woken`; false when none waits.
  bool RunNext() {
    if (FQueue.empty()) return false;
    TQueued next = std::move(FQueue.front());
    FQueue.pop_front();
    next.Work(next.Woken);
    next.Woken();
    return true;
  }

private:
  struct TQueued {
    TWork Work;
    std::function<void()> Woken;
  };
  std::deque<TQueued> FQueue;
};

// The follower's thread in a test: functions posted from other threads run when the test
// drains the queue (a TThreadWorker's `post`).
class TPostedQueue {
public:
  void Post(std::function<void()> f) {
    const std::lock_guard lock(FMutex);
    FQueue.push_back(std::move(f));
    FReady.notify_all();
  }
  // Runs posted functions, waiting for them, until `done` holds.
  void DrainUntil(const std::function<bool()>& done) {
    while (!done()) {
      std::unique_lock lock(FMutex);
      FReady.wait(lock, [this] { return !FQueue.empty(); });
      std::function<void()> f = std::move(FQueue.front());
      FQueue.pop_front();
      lock.unlock();
      f();
    }
  }

  // Runs the functions posted so far; how many ran.
  std::size_t RunPosted() {
    std::deque<std::function<void()>> posted;
    {
      const std::lock_guard lock(FMutex);
      posted.swap(FQueue);
    }
    for (auto& f : posted) f();
    return posted.size();
  }
  // Waits at most `limit` for a function to be posted; false when none was.
  bool AwaitPost(std::chrono::milliseconds limit) {
    std::unique_lock lock(FMutex);
    return FReady.wait_for(lock, limit, [this] { return !FQueue.empty(); });
  }

private:
  std::mutex FMutex;
  std::condition_variable FReady;
  std::deque<std::function<void()>> FQueue;
};

}  // namespace quorv
