#include "platform/change_watch.h"

#include <algorithm>
#include <utility>

namespace quorv {

TSystemChangeWatch::TSystemChangeWatch(TPost post, std::unique_ptr<TChangeSource> source,
                                       std::chrono::milliseconds settle)
    : FPost(std::move(post)),
      FSource(source ? std::move(source) : MakeChangeSource()),
      FSettle(settle) {
  if (FSource) FThread = std::thread([this] { Loop(); });
}

TSystemChangeWatch::~TSystemChangeWatch() {
  if (!FSource) return;
  {
    const std::lock_guard lock(FMutex);
    FStopping = true;
  }
  FStop.notify_all();
  FSource->Stop();
  FThread.join();
  if (FTarget) FTarget->Live = false;
}

bool TSystemChangeWatch::Watch(const std::string& path, TChanged changed) {
  auto target = std::make_shared<TTarget>();
  target->Changed = std::move(changed);
  {
    const std::lock_guard lock(FMutex);
    if (FTarget) FTarget->Live = false;
    FTarget = path.empty() ? nullptr : std::move(target);
  }
  return FSource && FSource->Arm(path) && !path.empty();
}

void TSystemChangeWatch::Loop() {
  using std::chrono::milliseconds;
  using TClock = std::chrono::steady_clock;
  using TWait = TChangeSource::TWait;
  const auto limit = std::max(FSettle, KChangeSettleLimit);
  bool steady = false;  // the last burst outlasted the limit
  for (;;) {
    if (steady) {
      // A writer that does not pause is told once a gap, for as long as it writes.
      if (Rest(KSteadyChangeGap)) return;
      const TWait more = FSource->Wait(milliseconds(0));
      if (more == TWait::Stopped) return;
      if (more == TWait::Changed) {
        Tell();
        continue;
      }
      steady = false;
    }
    if (FSource->Wait(milliseconds(-1)) == TWait::Stopped) return;
    // Lets the burst settle: looks again every FSettle, rather than waking at each write, until
    // a look finds nothing new or the limit is reached.
    const auto first = TClock::now();
    for (;;) {
      if (Rest(FSettle)) return;
      const TWait more = FSource->Wait(milliseconds(0));
      if (more == TWait::Stopped) return;
      if (more == TWait::Quiet) break;
      if (TClock::now() - first >= limit) {
        steady = true;
        break;
      }
    }
    Tell();
  }
}

bool TSystemChangeWatch::Rest(std::chrono::milliseconds time) {
  std::unique_lock lock(FMutex);
  return FStop.wait_for(lock, time, [this] { return FStopping; });
}

void TSystemChangeWatch::Tell() {
  std::shared_ptr<TTarget> target;
  {
    const std::lock_guard lock(FMutex);
    target = FTarget;
  }
  if (!target || target->Posted.exchange(true)) return;
  FPost([target] {
    target->Posted.store(false);
    if (target->Live) target->Changed();
  });
}

}  // namespace quorv
