/*
 * Adapts a watch list to a Qt list view: each change to the list is wrapped in the matching reset,
 * insert, remove or data-changed notification, so the view and its selection stay in step. Notes
 * are kept apart from the entries, keyed by shown name, and looked up each time a row is drawn, so
 * they outlast edits of the list until SetList clears them.
 */
#include "windows/watch_list_model.h"

#include <algorithm>
#include <climits>
#include <utility>

#include <QColor>

#include "layout/display_text.h"

namespace quorv {

void TWatchListModel::SetList(TWatchList list) {
  beginResetModel();
  FList = std::move(list);
  FNotes.clear();
  endResetModel();
}

int TWatchListModel::Put(std::optional<int> replaced, TWatchRule entry) {
  if (replaced) {
    TWatchRule& kept = FList[static_cast<std::size_t>(*replaced)];
    if (kept.IsPhrase() == entry.IsPhrase()) {
      kept = std::move(entry);
      emit dataChanged(index(*replaced), index(*replaced));
      return *replaced;
    }
    // Changing the kind in place would put a rule among the phrases or the reverse, so the old row
    // goes and the entry is inserted afresh. With two phrases and one rule, turning row 0 into a
    // rule leaves two rows and inserts at row 2. `kept` dangles from here on.
    Remove(*replaced);
  }
  const auto at = entry.IsPhrase()
                      ? std::partition_point(FList.begin(), FList.end(),
                                             [](const TWatchRule& rule) { return rule.IsPhrase(); })
                      : FList.end();
  // The row is taken before the insertion, which invalidates `at`.
  const auto row = static_cast<int>(at - FList.begin());
  beginInsertRows({}, row, row);
  FList.insert(at, std::move(entry));
  endInsertRows();
  return row;
}

void TWatchListModel::Remove(int row) {
  beginRemoveRows({}, row, row);
  FList.erase(FList.begin() + row);
  endRemoveRows();
}

std::optional<int> TWatchListModel::RowNamed(std::string_view name) const {
  const auto found = std::find_if(FList.begin(), FList.end(), [name](const TWatchRule& rule) {
    return ShownName(rule) == name;
  });
  if (found == FList.end() || found - FList.begin() >= rowCount()) return std::nullopt;
  return static_cast<int>(found - FList.begin());
}

void TWatchListModel::SetNote(std::string_view name, QString note) {
  const auto found = FNotes.find(name);
  if (found == FNotes.end()) {
    FNotes.emplace(std::string(name), std::move(note));
  } else {
    found->second = std::move(note);
  }
  // Several rows may share the name, and each of them has to be redrawn.
  for (int row = 0; row < rowCount(); ++row) {
    if (ShownName(FList[static_cast<std::size_t>(row)]) == name) {
      emit dataChanged(index(row), index(row), {Qt::DisplayRole});
    }
  }
}

int TWatchListModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  return static_cast<int>(std::min<std::size_t>(FList.size(), INT_MAX));
}

QVariant TWatchListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const TWatchRule& rule = FList[static_cast<std::size_t>(index.row())];
  if (role == Qt::DisplayRole) {
    const auto note = FNotes.find(ShownName(rule));
    return note != FNotes.end() ? note->second : DecodeForDisplay(ShownName(rule));
  }
  if (role == Qt::DecorationRole && rule.Colour) return QColor::fromRgb(*rule.Colour);
  return {};
}

}  // namespace quorv
