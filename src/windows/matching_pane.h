#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include <QAbstractListModel>
#include <QWidget>

#include "follower/matching_lines.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListView;
class QSpinBox;

namespace quorv {

class TLogView;

// What the pane lists: the lines that hold an active rule, the find bar's text, or either.
enum class TMatchingChoice { Rules, FindText, Both };

// The pane's rows for a list view: each row shows its line's number and the line's text as the
// view shows it (read from the view when the row is drawn, cut to its first few thousand bytes),
// a listed line tinted in its entry's colour or find's hue, context lines in a paler text and
// "--" between runs. A screen reader hears a row as "number, text".
//
// Rows only grow at the end while the text grows (Update); anything else is a Reset.
class TMatchingModel final : public QAbstractListModel {
  Q_OBJECT

public:
  // `lines` and `view` must outlive the model.
  TMatchingModel(const TMatchingLines& lines, const TLogView& view, QObject* parent = nullptr);

  // Each watch-list entry's colour, as the view is given them.
  void SetColours(std::vector<std::optional<std::uint32_t>> colours);
  // Lines shown before and after each listed one (0 to 5); the rows are built afresh.
  void SetContext(unsigned context);
  [[nodiscard]] unsigned Context() const noexcept { return FContext; }
  // Builds the rows afresh from the list.
  void Reset();
  // The list grew, or its last lines changed, since the rows were last built.
  void Update();

  [[nodiscard]] const TListedRows& Rows() const noexcept { return FRows; }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

private:
  [[nodiscard]] std::uint64_t TextLines() const noexcept;
  [[nodiscard]] QString RowText(TListedLine row) const;

  const TMatchingLines& FLines;
  const TLogView& FView;
  std::vector<std::optional<std::uint32_t>> FColours;
  unsigned FContext = 0;
  TListedRows FRows;
  std::size_t FCount = 0;  // rows as the list views were last told
  int FNumberWidth = 1;    // digits of the text's last line number
};

// The matching-lines pane: a header with what it counts and its options (what it lists,
// inverse, context lines), and the list. Enter or a double-click on a row asks for its line.
//
// The list follows its end as the log view does: while its last row is in sight and nothing is
// selected, rows added at the end are brought into view; scrolling away or selecting a row
// keeps it where it is.
class TMatchingPane final : public QWidget {
  Q_OBJECT

public:
  explicit TMatchingPane(QWidget* parent = nullptr);

  // The model must outlive the pane.
  void SetModel(TMatchingModel& model);
  void SetHeader(const QString& text);
  [[nodiscard]] QString Header() const;
  [[nodiscard]] TMatchingChoice Choice() const;
  [[nodiscard]] bool Inverse() const;
  [[nodiscard]] QListView& List() const noexcept { return *FList; }
  // Makes `row` the current row without selecting it or scrolling the list.
  void SetCurrentRow(std::optional<std::size_t> row);
  [[nodiscard]] bool Following() const noexcept { return FFollowing; }

signals:
  // Enter or a double-click on the row of line `line`.
  void LineChosen(quint64 line);
  // What the pane lists changed (the choice or inverse); the context is the model's.
  void OptionsChanged();

private:
  void NoteFollowing();
  void RowsAdded();

  QLabel* FHeader;
  QComboBox* FChoice;
  QCheckBox* FInverse;
  QSpinBox* FContext;
  QListView* FList;
  TMatchingModel* FModel = nullptr;
  bool FFollowing = true;
};

}  // namespace quorv
