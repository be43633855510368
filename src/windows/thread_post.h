#pragma once

#include <deque>
#include <functional>
#include <mutex>

#include <QObject>

namespace quorv {

// Runs functions posted from any thread on the thread that made it, one per turn of that
// thread's event loop, in the order posted. A function and what it holds are handed over under
// a mutex, so that whatever the posting thread did before Post happens before the function
// runs. It is destroyed on its own thread, after every thread that posts to it has ended;
// functions still waiting then are dropped.
class TThreadPost final : public QObject {
public:
  // Any thread.
  void Post(std::function<void()> run);

protected:
  void customEvent(QEvent* event) override;

private:
  std::mutex FMutex;  // guards FWaiting
  std::deque<std::function<void()>> FWaiting;
};

}  // namespace quorv
