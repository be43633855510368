#include "windows/thread_post.h"

#include <QCoreApplication>
#include <QEvent>

#include <utility>

namespace quorv {

void TThreadPost::Post(std::function<void()> run) {
  {
    const std::lock_guard lock(FMutex);
    FWaiting.push_back(std::move(run));
  }
  // One event per function; the event carries nothing, the function waits under the mutex.
  QCoreApplication::postEvent(this, new QEvent(QEvent::User));
}

void TThreadPost::customEvent(QEvent* /*event*/) {
  std::function<void()> next;
  {
    const std::lock_guard lock(FMutex);
    if (FWaiting.empty()) return;
    next = std::move(FWaiting.front());
    FWaiting.pop_front();
  }
  next();
}

}  // namespace quorv
