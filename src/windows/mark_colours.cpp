/*
 * Derives mark colours for painting: one function mixes two colours channel by channel, the other
 * picks a rule's own hue or the highlight.
 */
#include "windows/mark_colours.h"

namespace quorv {

// The result is opaque: a share of 0.16 over black lifts a full channel to 0.16.
QColor Blend(const QColor& over, const QColor& under, qreal share) {
  const auto mix = [share](float a, float b) {
    return static_cast<float>(share) * a + (1 - static_cast<float>(share)) * b;
  };
  return QColor::fromRgbF(mix(over.redF(), under.redF()), mix(over.greenF(), under.greenF()),
                          mix(over.blueF(), under.blueF()));
}

QColor RuleHue(const std::vector<std::optional<std::uint32_t>>& colours, std::uint32_t rule,
               const QColor& highlight) {
  if (rule < colours.size() && colours[rule]) return QColor(QRgb(*colours[rule]));
  return highlight;
}

}  // namespace quorv
