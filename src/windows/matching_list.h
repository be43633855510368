#pragma once

#include <cstddef>
#include <optional>

#include <QAbstractScrollArea>
#include <QColor>
#include <QString>

class QAccessibleInterface;

namespace quorv {

// What a TMatchingList shows: a number of rows, each one line of text, perhaps tinted.
class TListRows {
public:
  virtual ~TListRows() = default;
  [[nodiscard]] virtual std::size_t Count() const = 0;
  [[nodiscard]] virtual QString Text(std::size_t row) const = 0;
  // What a screen reader says for the row.
  [[nodiscard]] virtual QString Spoken(std::size_t row) const = 0;
  // The row's background; nullopt: the list's own.
  [[nodiscard]] virtual std::optional<QColor> Background(std::size_t row) const = 0;
  // True for a row drawn in a paler text.
  [[nodiscard]] virtual bool Pale(std::size_t row) const = 0;
};

// A list of rows of one line each, however many there are: it costs only the rows in sight
// (no row is measured or kept), so millions of rows come and go without holding up the window.
//
// One row at most is current, and the current row may be selected (by a click or a key);
// Up, Down, Page Up, Page Down, Home and End move the selection, Enter or a double-click choose
// the current row. The list follows its end as the log view does: while its last row is in
// sight and nothing is selected, rows added at the end scroll into view; scrolling away or
// selecting keeps it where it is. A screen reader reads it as a list whose items are the rows
// in sight.
class TMatchingList final : public QAbstractScrollArea {
  Q_OBJECT

public:
  explicit TMatchingList(QWidget* parent = nullptr);

  // The rows must outlive the list.
  void SetRows(const TListRows& rows);
  [[nodiscard]] const TListRows* Rows() const noexcept { return FRows; }
  // The rows changed: `reset`, built afresh (nothing current or selected), else grown or
  // changed at their end.
  void RowsChanged(bool reset);

  [[nodiscard]] std::optional<std::size_t> CurrentRow() const noexcept { return FCurrent; }
  [[nodiscard]] bool HasSelection() const noexcept { return FSelected; }
  // Makes `row` current without selecting it or scrolling the list.
  void SetCurrentRow(std::optional<std::size_t> row);
  // Makes `row` current and selected, and brings it into view.
  void SelectRow(std::size_t row);
  void ClearSelection();

  [[nodiscard]] std::size_t FirstVisibleRow() const noexcept;
  // Rows that fit whole in the viewport (at least one).
  [[nodiscard]] std::size_t VisibleRowCount() const noexcept;
  [[nodiscard]] std::optional<std::size_t> RowAt(QPoint viewportPoint) const;
  // Where row `row` is drawn, in viewport coordinates.
  [[nodiscard]] QRect RowRect(std::size_t row) const;
  [[nodiscard]] bool Following() const noexcept { return FFollowing; }

signals:
  // Enter or a double-click on row `row`.
  void RowChosen(quint64 row);

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

private:
  [[nodiscard]] std::size_t Count() const;
  void UpdateScrollBar();
  void NoteFollowing();
  void EnsureVisible(std::size_t row);
  void TellCurrent();

  const TListRows* FRows = nullptr;
  std::optional<std::size_t> FCurrent;
  bool FSelected = false;
  bool FFollowing = true;
  int FRowHeight = 1;
};

// The interface assistive technology reads `list` through (see InstallAccessibleInterfaces).
[[nodiscard]] QAccessibleInterface* MatchingListAccessible(TMatchingList* list);

}  // namespace quorv
