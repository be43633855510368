#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "follower/follower.h"

namespace quorv {

// A follower's window that shows nothing, for benchmarks, fuzz targets and other uses without
// a window: it keeps the lines it was last given, counts the alerts and keeps the messages.
// Whoever includes it links quorv_follower.
class TNullFollowerWindow final : public TFollowerWindow {
public:
  void SetLines(std::shared_ptr<const TLineSource> lines) override { Shown = std::move(lines); }
  void LinesChanged(std::size_t) override {}
  void ScrollToEnd() override {}
  void SetTimerEnabled(bool) override {}
  void UpdateCaption() override {}
  void ShowMessage(std::string_view text) override { Messages.emplace_back(text); }
  void RaiseAlert(const TAlert&) override { ++Alerts; }
  void StatusChanged() override {}

  std::shared_ptr<const TLineSource> Shown;
  std::vector<std::string> Messages;
  std::uint64_t Alerts = 0;
};

}  // namespace quorv
