#include <canberra.h>

#include <memory>

#include "windows/event_sound.h"

namespace quorv {
namespace {

struct TContextDeleter {
  void operator()(ca_context* context) const { ca_context_destroy(context); }
};
using TContext = std::unique_ptr<ca_context, TContextDeleter>;

// The program's one sound context, made at the first sound; null when none can be made.
ca_context* SoundContext() {
  static const TContext context = [] {
    ca_context* made = nullptr;
    if (ca_context_create(&made) != CA_SUCCESS) return TContext();
    return TContext(made);
  }();
  return context.get();
}

}  // namespace

void PlayEventSound() {
  ca_context* context = SoundContext();
  if (!context) return;
  for (const char* event : {"message-new-instant", "bell"}) {
    if (ca_context_play(context, 0, CA_PROP_EVENT_ID, event, nullptr) == CA_SUCCESS) return;
  }
}

}  // namespace quorv
