#pragma once

// Change watches for driving a follower from a test: the test tells the changes.

#include <string>
#include <utility>
#include <vector>

#include "platform/change_watch.h"

namespace quorv {

// Records what is watched and tells a change when the test says so.
class TFakeChangeWatch final : public TChangeWatch {
public:
  bool Watch(const std::string& path, TChanged changed) override {
    Paths.push_back(path);
    FChanged = std::move(changed);
    return Works && !path.empty();
  }
  // What the system would do on a change of the watched file; nothing once the watch was
  // replaced by an empty one.
  void Tell() const {
    if (FChanged) FChanged();
  }
  [[nodiscard]] bool Armed() const { return static_cast<bool>(FChanged); }

  bool Works = true;  // false: as a system that cannot watch the path
  std::vector<std::string> Paths;

private:
  TChanged FChanged;
};

}  // namespace quorv
