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
  const auto limit = std::max(FSettle, KChangeSettleLimit);
  for (;;) {
    if (FSource->Wait(milliseconds(-1)) == TChangeSource::TWait::Stopped) return;
    // Waits for the burst to end, or for the limit, before telling.
    const auto first = std::chrono::steady_clock::now();
    for (;;) {
      const auto left = std::chrono::duration_cast<milliseconds>(
          limit - (std::chrono::steady_clock::now() - first));
      if (left <= milliseconds(0)) break;
      const TChangeSource::TWait wait = FSource->Wait(std::min(FSettle, left));
      if (wait == TChangeSource::TWait::Stopped) return;
      if (wait == TChangeSource::TWait::Quiet) break;
    }
    Tell();
  }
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
