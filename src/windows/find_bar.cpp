/*
 * Lays out the find bar and turns input into signals: the buttons and the keys typed in the text
 * field become FindRequested or Closed, and an edit or a case toggle becomes TextChanged. An event
 * filter on the field catches the keys, so they need the focus to be there. No search runs here;
 * its outcome comes back through ShowMessage and stays until the text or the case box changes.
 */
#include "windows/find_bar.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace quorv {

TFindBar::TFindBar(QWidget* parent)
    : QWidget(parent),
      FText(new QLineEdit(this)),
      FMatchCase(new QCheckBox(QStringLiteral("Match c&ase"), this)),
      FMessage(new QLabel(this)) {
  setObjectName(QStringLiteral("FindBar"));
  FText->setObjectName(QStringLiteral("FindText"));
  FText->setAccessibleName(QStringLiteral("find"));
  FText->setClearButtonEnabled(true);
  FText->installEventFilter(this);
  FMatchCase->setObjectName(QStringLiteral("FindMatchCase"));
  FMessage->setObjectName(QStringLiteral("FindMessage"));
  // Keeps a message from being read as rich text, whatever characters it holds.
  FMessage->setTextFormat(Qt::PlainText);
  // A screen reader reads the message as the label's name; the description tells what it is.
  FMessage->setAccessibleDescription(QStringLiteral("find result"));
  auto* previous = new QToolButton(this);
  previous->setText(QStringLiteral("Pre&vious"));
  previous->setObjectName(QStringLiteral("FindPrevious"));
  auto* next = new QToolButton(this);
  next->setText(QStringLiteral("&Next"));
  next->setObjectName(QStringLiteral("FindNext"));
  auto* close = new QToolButton(this);
  close->setText(QStringLiteral("Close"));
  close->setObjectName(QStringLiteral("FindClose"));
  close->setAccessibleName(QStringLiteral("close find"));
  close->setAutoRaise(true);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 2, 4, 2);
  layout->addWidget(FText, 1);
  layout->addWidget(previous);
  layout->addWidget(next);
  layout->addWidget(FMatchCase);
  layout->addWidget(FMessage, 1);
  layout->addWidget(close);
  connect(previous, &QToolButton::clicked, this,
          [this] { emit FindRequested(TFindDirection::Backward); });
  connect(next, &QToolButton::clicked, this,
          [this] { emit FindRequested(TFindDirection::Forward); });
  connect(close, &QToolButton::clicked, this, &TFindBar::Close);
  // The old outcome is cleared before TextChanged goes out, so a message set by a listener is not
  // wiped.
  const auto changed = [this] {
    ShowMessage(QString());
    emit TextChanged();
  };
  connect(FText, &QLineEdit::textChanged, this, changed);
  connect(FMatchCase, &QCheckBox::toggled, this, changed);
  // An explicit hide keeps the bar closed when its parent is first shown.
  hide();
}

QString TFindBar::Text() const { return FText->text(); }

bool TFindBar::MatchCase() const { return FMatchCase->isChecked(); }

QString TFindBar::Message() const { return FMessage->text(); }

void TFindBar::ShowMessage(const QString& message) { FMessage->setText(message); }

void TFindBar::Open() {
  show();
  FText->setFocus(Qt::ShortcutFocusReason);
  FText->selectAll();
}

// Hides first, so that a slot on Closed already sees the bar as hidden.
void TFindBar::Close() {
  hide();
  emit Closed();
}

bool TFindBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FText && event->type() == QEvent::KeyPress) {
    const auto& key = *static_cast<QKeyEvent*>(event);
    // Enter on the number pad carries KeypadModifier; with that masked out it counts as a plain
    // Enter, while Ctrl+Enter still goes on to the field.
    const Qt::KeyboardModifiers held = key.modifiers() & ~Qt::KeypadModifier;
    if ((key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) &&
        (held == Qt::NoModifier || held == Qt::ShiftModifier)) {
      emit FindRequested(held == Qt::ShiftModifier ? TFindDirection::Backward
                                                   : TFindDirection::Forward);
      // True stops the event here, so the field does not handle the key as well.
      return true;
    }
    if (key.key() == Qt::Key_Escape && held == Qt::NoModifier) {
      Close();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace quorv
