#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <QAbstractListModel>

#include "watch/watch_rule.h"

namespace quorv {

// The rows of the watch-words window's list: the entries of a watch list the model owns, a
// phrase shown by its text and a rule by its name, decoded only when the view asks, with a
// swatch of the rule's colour when it has one. The list keeps the order of the file: every
// phrase before every rule.
class TWatchListModel final : public QAbstractListModel {
  Q_OBJECT

public:
  using QAbstractListModel::QAbstractListModel;

  const TWatchList& List() const noexcept { return FList; }
  // `list` must hold its phrases before its rules.
  void SetList(TWatchList list);
  // Puts `entry` in the list in place of row `replaced` (nullopt: as a new entry) and returns
  // its row: a phrase after the last phrase, a rule after the last rule, unless it takes the
  // place of an entry of its own kind, whose row it keeps.
  int Put(std::optional<int> replaced, TWatchRule entry);
  void Remove(int row);
  // The first row whose shown name is `name`, if any.
  std::optional<int> RowNamed(std::string_view name) const;
  // The rows named `name` show `note` (the state of their last alert) in place of the name,
  // until SetList.
  void SetNote(std::string_view name, QString note);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

private:
  TWatchList FList;
  std::map<std::string, QString, std::less<>> FNotes;  // by shown name
};

}  // namespace quorv
