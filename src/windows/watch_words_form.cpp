#include "windows/watch_words_form.h"

#include <utility>

#include <QKeyEvent>
#include <QLocale>
#include <QPushButton>

#include "layout/alert_time.h"
#include "layout/display_text.h"
#include "settings/watch_phrases.h"
#include "ui_watch_words_form.h"
#include "windows/design_fonts.h"
#include "windows/front_window.h"

namespace quorv {
namespace {

constexpr QSize KDesignClientSize{227, 208};

}  // namespace

TWatchWordsForm::TWatchWordsForm(TFollower& follower, TMessageBoxes& boxes)
    : FFollower(follower), FBoxes(boxes), ui(std::make_unique<Ui::WatchWordsForm>()) {
  ui->setupUi(this);
  ui->ListBox1->setModel(&FItems);
  AddFontFallbacks(*this);
  setAttribute(Qt::WA_QuitOnClose, false);
  resize(KDesignClientSize.width(),
         KDesignClientSize.height() + ui->MainMenu1->sizeHint().height());
  move(KWatchWordsDesignPosition);
  connect(ui->MenuLoadIni, &QAction::triggered, this, &TWatchWordsForm::MenuLoadIniClick);
  connect(ui->ButtonSet, &QPushButton::clicked, this, &TWatchWordsForm::ButtonSetClick);
  connect(ui->ButtonUnSet, &QPushButton::clicked, this, &TWatchWordsForm::ButtonUnSetClick);
  connect(ui->ButtonCancel, &QPushButton::clicked, this, &TWatchWordsForm::ButtonCancelClick);
  for (QPushButton* button : {ui->ButtonSet, ui->ButtonUnSet, ui->ButtonCancel}) {
    button->installEventFilter(this);
  }
  FormCreate();
}

TWatchWordsForm::~TWatchWordsForm() = default;

QString TWatchWordsForm::Information() const { return ui->infomation->text(); }

void TWatchWordsForm::FormCreate() {
  if (FFollower.WatchList().empty()) return;
  TLineBuffer items;
  for (const TWatchRule& rule : FFollower.WatchList()) items.Add(rule.Match);
  FItems.SetLines(std::move(items));
}

void TWatchWordsForm::ShowFromMenu(QPoint topLeft, const TSettingsLocation& settings) {
  ui->infomation->clear();
  move(topLeft);
  ShowWithIni(settings);
}

void TWatchWordsForm::ShowWithIni(const TSettingsLocation& settings) {
  FSettings = settings;
  ShowInFront();
}

void TWatchWordsForm::RaiseAlert(const QDateTime& when) {
  ui->infomation->setText(AlertTimeText(when, QLocale()));
  ui->infomation->adjustSize();
  if (!windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
    // Changing the flags hides a visible window and may forget where it stood.
    const QPoint at = pos();
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    move(at);
  }
  ShowInFront();
}

void TWatchWordsForm::SelectPhrase(std::optional<std::string_view> phrase) {
  const TLineBuffer& items = FItems.Lines();
  for (std::size_t row = 0; phrase && row < items.Count(); ++row) {
    if (items.Line(row) == *phrase) {
      ui->ListBox1->setCurrentIndex(FItems.index(static_cast<int>(row)));
      return;
    }
  }
  ui->ListBox1->selectionModel()->clear();
}

void TWatchWordsForm::ShowInFront() {
  if (isMinimized()) {
    showNormal();
  } else {
    show();
  }
  BringToFront(*this);
}

void TWatchWordsForm::MenuLoadIniClick() {
  FItems.SetLines(TLineBuffer{});
  TSettingsResult<TLineBuffer> read = ReadWatchPhrases(FSettings.ReadPath());
  if (!read) {
    FBoxes.ShowError(this, DecodeForDisplay(read.Error().Text));
    return;
  }
  FItems.SetLines(std::move(read).Value());
}

void TWatchWordsForm::ButtonSetClick() {
  FFollower.SetWatchList(PhraseList(FItems.Lines()));
  emit WatchWordsChanged();
  close();
}

void TWatchWordsForm::ButtonUnSetClick() {
  FFollower.ClearWatchList();
  emit WatchWordsChanged();
  close();
}

void TWatchWordsForm::ButtonCancelClick() { close(); }

bool TWatchWordsForm::HandleKey(const QKeyEvent& event) {
  const int key = event.key();
  const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
  if (!enter && key != Qt::Key_Escape) return false;
  const Qt::KeyboardModifiers held = event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier |
                                                          Qt::AltModifier | Qt::MetaModifier);
  if (held != Qt::NoModifier) return true;
  if (enter) {
    auto* focused = qobject_cast<QPushButton*>(focusWidget());
    (focused != nullptr ? focused : ui->ButtonSet)->click();
  } else {
    ui->ButtonUnSet->click();
  }
  return true;
}

void TWatchWordsForm::keyPressEvent(QKeyEvent* event) {
  if (!HandleKey(*event)) QMainWindow::keyPressEvent(event);
}

bool TWatchWordsForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) return HandleKey(*static_cast<QKeyEvent*>(event));
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace quorv
