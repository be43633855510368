#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <utility>

namespace quorv {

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
