/*
 * Swaps in a new buffer as one model reset and decodes a row when the view asks for it.
 */
#include "windows/line_list_model.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "layout/display_text.h"

namespace quorv {

void TLineListModel::SetLines(TLineBuffer lines) {
  beginResetModel();
  FLines = std::move(lines);
  endResetModel();
}

int TLineListModel::rowCount(const QModelIndex& parent) const {
  // A flat list: the rows have no children.
  if (parent.isValid()) return 0;
  // Row numbers are ints, so lines past INT_MAX get no row.
  return static_cast<int>(std::min<std::size_t>(FLines.Count(), INT_MAX));
}

QVariant TLineListModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount()) return {};
  return DecodeForDisplay(FLines.Line(static_cast<std::size_t>(index.row())));
}

}  // namespace quorv
