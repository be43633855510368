#pragma once

#include <deque>
#include <functional>
#include <mutex>

#include <QObject>

namespace quorv {

// Runs functions posted from any thread on the thread of its parent, one per turn of that
// thread's event loop, in the order posted. A function and what it holds are handed over under
// a mutex, so that whatever the posting thread did before Post happens before the function
// runs. Functions still waiting when the post is destroyed are dropped; it must outlive every
// thread that posts to it (a child of the window outlives the window's members).
class TThreadPost final : public QObject {
public:
  explicit TThreadPost(QObject& parent) : QObject(&parent) {}

  // Any thread.
  void Post(std::function<void()> run);

protected:
  void customEvent(QEvent* event) override;

private:
  std::mutex FMutex;  // guards FWaiting
  std::deque<std::function<void()>> FWaiting;
};

}  // namespace quorv
