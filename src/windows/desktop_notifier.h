#pragma once

#include <memory>

#include "layout/notice.h"

namespace quorv {

// Shows notices on the desktop, each in place of the one before, so they never pile up.
class TNotifier {
public:
  virtual ~TNotifier() = default;
  // Shows `notice` without waiting for the desktop; nothing happens where it has no
  // notification service.
  virtual void Notify(const TNotice& notice) = 0;
};

// The desktop's notification service (org.freedesktop.Notifications on the session bus) where
// the program was built with Qt's D-Bus module; elsewhere a notifier that shows nothing.
std::unique_ptr<TNotifier> MakeDesktopNotifier();

}  // namespace quorv
