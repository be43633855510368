/*
 * Queues works under FMutex for a single thread to run in order. Run wraps each work with its
 * merged wakes and a final woken, both handed to FPost, and Loop calls the wrapped works with the
 * lock released. The destructor stops Loop and joins the thread.
 */
#include "follower/worker.h"

#include <atomic>
#include <memory>
#include <utility>

namespace quorv {

TThreadWorker::TThreadWorker(std::function<void(std::function<void()>)> post)
    : FPost(std::move(post)), FThread([this] { Loop(); }) {}

TThreadWorker::~TThreadWorker() {
  {
    const std::lock_guard lock(FMutex);
    FStopping = true;
    FQueue.clear();
  }
  FReady.notify_one();
  FThread.join();
}

void TThreadWorker::Run(TWork work, std::function<void()> woken) {
  // One wake is posted at a time: wakes that come before it runs are merged into it.
  auto posted = std::make_shared<std::atomic<bool>>(false);
  auto wake = [post = FPost, woken, posted] {
    if (posted->exchange(true)) return;
    post([woken, posted] {
      // Cleared before woken runs, so a wake that comes during woken posts another call instead of
      // being lost.
      posted->store(false);
      woken();
    });
  };
  {
    const std::lock_guard lock(FMutex);
    FQueue.push_back([work = std::move(work), wake = std::move(wake), post = FPost, woken] {
      work(wake);
      post(woken);
    });
  }
  FReady.notify_one();
}

void TThreadWorker::Loop() {
  for (;;) {
    std::function<void()> next;
    {
      std::unique_lock lock(FMutex);
      FReady.wait(lock, [this] { return FStopping || !FQueue.empty(); });
      if (FStopping) return;
      next = std::move(FQueue.front());
      FQueue.pop_front();
    }
    next();
  }
}

}  // namespace quorv
