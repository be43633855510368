#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QColor>

namespace quorv {

// The colours of the marks that the view and the matching-lines pane share. They are blends of
// the palette's, so they suit light and dark palettes alike.

// Shares of a mark's hue blended into the base colour.
inline constexpr qreal KPhraseLineShare = 0.16;
inline constexpr qreal KPhraseShare = 0.42;
inline constexpr qreal KAlertLineShare = 0.30;
inline constexpr qreal KFoundShare = 0.50;
// The hue of find's marks, set apart from any usual highlight colour.
inline const QColor KFoundHue(255, 176, 0);

// `share` of `over` blended into `under`.
[[nodiscard]] QColor Blend(const QColor& over, const QColor& under, qreal share);

// A watch-list entry's hue: its own colour (0xRRGGBB, by entry index), else `highlight` (also
// for an index past the end).
[[nodiscard]] QColor RuleHue(const std::vector<std::optional<std::uint32_t>>& colours,
                             std::uint32_t rule, const QColor& highlight);

}  // namespace quorv
