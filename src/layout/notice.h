#pragma once

#include <QString>

namespace quorv {

// A message for the desktop's notification service: a short summary and a body of plain text.
struct TNotice {
  QString Summary;
  QString Body;
  bool operator==(const TNotice&) const = default;
};

}  // namespace quorv
