#pragma once

#include <QAbstractListModel>

#include "text/line_buffer.h"

namespace quorv {

// The rows of a list view: the lines of a buffer the model owns, each decoded for display only
// when the view asks for it, so that a list of a million phrases costs its bytes and nothing
// per row.
class TLineListModel final : public QAbstractListModel {
  Q_OBJECT

public:
  using QAbstractListModel::QAbstractListModel;

  const TLineBuffer& Lines() const noexcept { return FLines; }
  void SetLines(TLineBuffer lines);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

private:
  TLineBuffer FLines;
};

}  // namespace quorv
