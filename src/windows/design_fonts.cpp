/*
 * Walks a widget tree and gives fallback families to fonts set on the widgets themselves. An empty
 * list from FamiliesFor means the font is left alone.
 */
#include "windows/design_fonts.h"

#include <QFontDatabase>
#include <QStringList>
#include <QWidget>

namespace quorv {
namespace {

QStringList FamiliesFor(const QString& design) {
  const QString fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
  if (design == QStringLiteral("ＭＳ Ｐゴシック")) return {design, QStringLiteral("IPAPGothic")};
  if (design == QStringLiteral("ＭＳ ゴシック") || design == QStringLiteral("Terminal")) {
    return {design, QStringLiteral("IPAGothic"), fixed};
  }
  if (design == QStringLiteral("Monotype Corsiva")) {
    return {design, QStringLiteral("Z003"), QStringLiteral("IPAPGothic")};
  }
  return {};
}

void AddFallbacksTo(QWidget& widget) {
  // A widget that merely inherits its font is skipped: setting one here would cut it off from
  // later changes to its parent's font.
  if (!widget.testAttribute(Qt::WA_SetFont)) return;
  QFont font = widget.font();
  const QStringList families = FamiliesFor(font.family());
  if (families.isEmpty()) return;
  // Only the families change; size, weight and style stay as set.
  font.setFamilies(families);
  widget.setFont(font);
}

}  // namespace

void AddFontFallbacks(QWidget& root) {
  AddFallbacksTo(root);
  for (QWidget* child : root.findChildren<QWidget*>()) AddFallbacksTo(*child);
}

}  // namespace quorv
