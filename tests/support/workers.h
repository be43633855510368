#pragma once

// Workers for driving a follower from a test or a tool, without threads.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <utility>

#include "follower/worker.h"
#include "posted_queue.h"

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

}  // namespace quorv
