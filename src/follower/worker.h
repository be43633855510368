#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace quorv {

// Where the follower's reads of a file run, so that its own thread (the window's) stays free.
class TWorker {
public:
  using TWake = std::function<void()>;
  using TWork = std::function<void(const TWake& wake)>;

  virtual ~TWorker() = default;
  // Calls `work` once, later on the worker's thread or before returning; works run one at a
  // time, in the order given. `work` may call `wake` at any time; `woken` then runs on the
  // follower's thread soon after, once for calls that come close together. Once `work` has
  // returned, `woken` runs once more. Called on the follower's thread. A `woken` already posted
  // may run after its caller is gone: a caller that does not outlive the worker hands over
  // callbacks bound by a TWakeGuard.
  virtual void Run(TWork work, std::function<void()> woken) = 0;
};

// Ties the `woken` callbacks an owner hands a worker to the owner's life: a callback bound here
// does nothing once the guard is destroyed. The guard is made, bound and destroyed on the
// owner's thread, where the callbacks run; they may be copied and dropped on any thread.
class TWakeGuard {
public:
  TWakeGuard() = default;
  TWakeGuard(const TWakeGuard&) = delete;
  TWakeGuard& operator=(const TWakeGuard&) = delete;

  [[nodiscard]] std::function<void()> Bind(std::function<void()> woken) const {
    return [alive = std::weak_ptr<const bool>(FAlive), woken = std::move(woken)] {
      if (!alive.expired()) woken();
    };
  }

private:
  std::shared_ptr<const bool> FAlive = std::make_shared<const bool>(true);
};

// Runs each work on a thread of its own, one after the other, and hands `woken` to `post`,
// which must run it later on the follower's thread (an event loop's queue). Works not yet
// started when the worker is destroyed are dropped; the running one is waited for.
class TThreadWorker final : public TWorker {
public:
  explicit TThreadWorker(std::function<void(std::function<void()>)> post);
  ~TThreadWorker() override;
  TThreadWorker(const TThreadWorker&) = delete;
  TThreadWorker& operator=(const TThreadWorker&) = delete;

  void Run(TWork work, std::function<void()> woken) override;

private:
  void Loop();

  std::function<void(std::function<void()>)> FPost;
  std::mutex FMutex;
  std::condition_variable FReady;
  std::deque<std::function<void()>> FQueue;
  bool FStopping = false;
  std::thread FThread;
};

}  // namespace quorv
