// Without Qt's D-Bus module there is no notification service to reach.
#include "windows/desktop_notifier.h"

namespace quorv {
namespace {

class TNoNotifier final : public TNotifier {
public:
  void Notify(const TNotice&) override {}
};

}  // namespace

std::unique_ptr<TNotifier> MakeDesktopNotifier() { return std::make_unique<TNoNotifier>(); }

}  // namespace quorv
