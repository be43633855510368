#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include <QWidget>

#include "follower/matching_lines.h"
#include "windows/matching_list.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;

namespace quorv {

class TLogView;

// What the pane lists: the lines that hold an active rule, the find bar's text, or either.
enum class TMatchingChoice { Rules, FindText, Both };

// The pane's rows: each shows its line's number and the line's text as the view shows it
// (read from the view when the row is drawn, cut to its first few thousand bytes), a listed
// line tinted in its entry's colour or find's hue, context lines in a paler text and "--"
// between runs. A screen reader hears a row as "number, text".
class TMatchingRows final : public TListRows {
public:
  // `lines` and `view` must outlive the rows.
  TMatchingRows(const TMatchingLines& lines, const TLogView& view);

  // Each watch-list entry's colour, as the view is given them.
  void SetColours(std::vector<std::optional<std::uint32_t>> colours);
  // Lines shown before and after each listed one (0 to 5).
  void SetContext(unsigned context);
  [[nodiscard]] unsigned Context() const noexcept { return FContext; }
  // Builds the rows from the list as it stands.
  void Build();

  [[nodiscard]] const TListedRows& Rows() const noexcept { return FRows; }
  // The line of row `row`; nullopt for a separator.
  [[nodiscard]] std::optional<std::uint64_t> Line(std::size_t row) const;

  // TListRows
  std::size_t Count() const override { return FRows.Count(); }
  QString Text(std::size_t row) const override;
  QString Spoken(std::size_t row) const override;
  std::optional<QColor> Background(std::size_t row) const override;
  bool Pale(std::size_t row) const override;

private:
  [[nodiscard]] std::uint64_t TextLines() const noexcept;
  [[nodiscard]] QString LineText(std::uint64_t line) const;

  const TMatchingLines& FLines;
  const TLogView& FView;
  std::vector<std::optional<std::uint32_t>> FColours;
  unsigned FContext = 0;
  TListedRows FRows;
  int FNumberWidth = 1;  // digits of the text's last line number
};

// The matching-lines pane: a header with what it counts and its options (what it lists,
// inverse, context lines), and the list of rows. Enter or a double-click on a row asks for its
// line.
class TMatchingPane final : public QWidget {
  Q_OBJECT

public:
  explicit TMatchingPane(QWidget* parent = nullptr);

  // The rows must outlive the pane.
  void SetRows(TMatchingRows& rows);
  void SetHeader(const QString& text);
  [[nodiscard]] QString Header() const;
  [[nodiscard]] TMatchingChoice Choice() const;
  [[nodiscard]] bool Inverse() const;
  [[nodiscard]] TMatchingList& List() const noexcept { return *FList; }

signals:
  // Enter or a double-click on the row of line `line`.
  void LineChosen(quint64 line);
  // What the pane lists changed (the choice or inverse).
  void OptionsChanged();
  // The context lines changed: the rows are to be built afresh.
  void ContextChanged();

private:
  QLabel* FHeader;
  QComboBox* FChoice;
  QCheckBox* FInverse;
  QSpinBox* FContext;
  TMatchingList* FList;
  TMatchingRows* FRows = nullptr;
};

}  // namespace quorv
