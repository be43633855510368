#pragma once

class QWidget;

namespace quorv {

// The designs name fonts of another desktop that are usually missing here. For `root` and
// every widget under it whose own font names one of them, keeps that family first and adds
// fallbacks: IPA Gothic (proportional or fixed as the design font) and, for fixed-pitch
// designs, the system's fixed font.
void AddFontFallbacks(QWidget& root);

}  // namespace quorv
