/*
 * Edits the window's own copy of the watch list, held in FItems; the follower's active list
 * changes when ButtonSet or ButtonUnSet is clicked. Selection changes and model signals lead to
 * UpdateButtons, which decides whether an entry can be edited or removed. The rule dialog does not
 * block: OpenRuleDialog returns at once, and the dialog's finished handler puts the entry in the
 * list. Key presses on the window and on its buttons meet in HandleKey. The follower and the
 * message boxes are held by reference, so both must outlive the window.
 */
#include "windows/watch_words_form.h"

#include <algorithm>
#include <utility>

#include <QKeyEvent>
#include <QLocale>
#include <QPushButton>

#include "layout/alert_time.h"
#include "layout/display_text.h"
#include "settings/watch_list_file.h"
#include "ui_watch_words_form.h"
#include "windows/design_fonts.h"
#include "windows/front_window.h"
#include "windows/rule_dialog.h"
#include "windows/settings_write.h"

namespace quorv {
namespace {

constexpr QSize KDesignClientSize{227, 240};
// The rule dialog matches its pattern against this much of each line in sight, so that a
// huge line does not hold the dialog at each key.
constexpr std::size_t KPreviewLineBytes = 256 * 1024;

// The rules a load skipped, one a line, as one error box shows them.
QString ProblemsText(const std::vector<TRuleProblem>& problems) {
  // The separator stands between messages, so "a" and "b" become "a." and "b" on two lines, the
  // last without a full stop.
  QStringList lines;
  for (const TRuleProblem& problem : problems) lines.append(DecodeForDisplay(problem.Message));
  return lines.join(QStringLiteral(".\n"));
}

}  // namespace

TWatchWordsForm::TWatchWordsForm(TFollower& follower, TMessageBoxes& boxes)
    : FFollower(follower), FBoxes(boxes), ui(std::make_unique<Ui::WatchWordsForm>()) {
  ui->setupUi(this);
  ui->ListBox1->setModel(&FItems);
  AddFontFallbacks(*this);
  setAttribute(Qt::WA_QuitOnClose, false);
  // The design height leaves out the menu bar, which takes its room inside the window: a bar 22
  // pixels high makes the window 262 high.
  resize(KDesignClientSize.width(),
         KDesignClientSize.height() + ui->MainMenu1->sizeHint().height());
  move(KWatchWordsDesignPosition);
  connect(ui->MenuLoadIni, &QAction::triggered, this, &TWatchWordsForm::MenuLoadIniClick);
  connect(ui->MenuSaveIni, &QAction::triggered, this, &TWatchWordsForm::MenuSaveIniClick);
  connect(ui->ButtonSet, &QPushButton::clicked, this, &TWatchWordsForm::ButtonSetClick);
  connect(ui->ButtonUnSet, &QPushButton::clicked, this, &TWatchWordsForm::ButtonUnSetClick);
  connect(ui->ButtonCancel, &QPushButton::clicked, this, &TWatchWordsForm::ButtonCancelClick);
  connect(ui->ButtonAdd, &QPushButton::clicked, this, &TWatchWordsForm::ButtonAddClick);
  connect(ui->ButtonEdit, &QPushButton::clicked, this, &TWatchWordsForm::ButtonEditClick);
  connect(ui->ButtonRemove, &QPushButton::clicked, this, &TWatchWordsForm::ButtonRemoveClick);
  connect(ui->ListBox1, &QListView::doubleClicked, this, &TWatchWordsForm::ButtonEditClick);
  // A focused button receives a key before the window does, so the filter has to sit on each
  // button for HandleKey to see the key first.
  for (QPushButton* button : {ui->ButtonSet, ui->ButtonUnSet, ui->ButtonCancel, ui->ButtonAdd,
                              ui->ButtonEdit, ui->ButtonRemove}) {
    button->installEventFilter(this);
  }
  // This has to follow setModel, which gives the view a new selection model; a connection made
  // earlier would listen to the old one.
  connect(ui->ListBox1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &TWatchWordsForm::UpdateButtons);
  // A model reset clears the selection without emitting selectionChanged, so the buttons need this
  // signal as well.
  connect(&FItems, &QAbstractItemModel::modelReset, this, &TWatchWordsForm::UpdateButtons);
  connect(&FItems, &QAbstractItemModel::rowsRemoved, this, &TWatchWordsForm::UpdateButtons);
  ui->MenuSaveIni->setEnabled(false);
  FormCreate();
  UpdateButtons();
}

TWatchWordsForm::~TWatchWordsForm() = default;

QString TWatchWordsForm::Information() const { return ui->infomation->text(); }

void TWatchWordsForm::FormCreate() { FItems.SetList(FFollower.WatchList()); }

void TWatchWordsForm::ShowFromMenu(QPoint topLeft, const TSettingsLocation& settings) {
  ui->infomation->clear();
  move(topLeft);
  ShowWithIni(settings);
}

void TWatchWordsForm::ShowWithIni(const TSettingsLocation& settings) {
  FSettings = settings;
  ui->MenuSaveIni->setEnabled(!FSettings.Path.empty());
  ShowInFront();
}

void TWatchWordsForm::RaiseAlert(const QDateTime& when) {
  ui->infomation->setText(AlertTimeText(when, QLocale()));
  ui->infomation->adjustSize();
  if (!windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
    // Changing the flags hides a visible window and may forget where it stood.
    const QPoint at = pos();
    // Later alerts find the flag set and skip this step. After the first one the window is hidden,
    // which is why ShowInFront must follow.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    move(at);
  }
  ShowInFront();
}

void TWatchWordsForm::SelectPhrase(std::optional<std::string_view> name) {
  const std::optional<int> row = name ? FItems.RowNamed(*name) : std::nullopt;
  if (row) {
    ui->ListBox1->setCurrentIndex(FItems.index(*row));
  } else {
    // Clears the current index along with the selection, so CurrentRow finds nothing.
    ui->ListBox1->selectionModel()->clear();
  }
  UpdateButtons();
}

void TWatchWordsForm::ShowRuleAlert(std::string_view name, const QString& text) {
  FItems.SetNote(name, text);
}

void TWatchWordsForm::SetLinesInSight(TLinesInSight lines) { FLinesInSight = std::move(lines); }

void TWatchWordsForm::ShowInFront() {
  // A plain show() would leave a minimized window minimized.
  if (isMinimized()) {
    showNormal();
  } else {
    show();
  }
  BringToFront(*this);
}

void TWatchWordsForm::MenuLoadIniClick() {
  // The list is emptied before the read, so a file that cannot be read leaves an empty list rather
  // than the earlier entries. Skipped rules, by contrast, are told after the rest have been put in
  // the list.
  FItems.SetList({});
  TSettingsResult<TWatchListRead> read = ReadWatchList(FSettings.ReadPath());
  if (!read) {
    FBoxes.ShowError(this, DecodeForDisplay(read.Error().Text));
    return;
  }
  TWatchListRead loaded = std::move(read).Value();
  FItems.SetList(std::move(loaded.List));
  if (!loaded.Problems.empty()) FBoxes.ShowError(this, ProblemsText(loaded.Problems));
}

void TWatchWordsForm::MenuSaveIniClick() {
  if (FSettings.Path.empty()) return;
  WriteSettings(FSettings, FBoxes, this,
                [this](const std::string& path) { return WriteWatchList(path, FItems.List()); });
}

std::optional<int> TWatchWordsForm::CurrentRow() const {
  const QModelIndex current = ui->ListBox1->currentIndex();
  // A view can keep a current index that is no longer selected; such a row does not count as
  // chosen.
  if (!current.isValid() || !ui->ListBox1->selectionModel()->isSelected(current)) {
    return std::nullopt;
  }
  return current.row();
}

void TWatchWordsForm::UpdateButtons() {
  const bool chosen = CurrentRow().has_value();
  ui->ButtonEdit->setEnabled(chosen);
  ui->ButtonRemove->setEnabled(chosen);
}

void TWatchWordsForm::ButtonAddClick() { OpenRuleDialog(std::nullopt); }

void TWatchWordsForm::ButtonEditClick() {
  if (const std::optional<int> row = CurrentRow()) OpenRuleDialog(*row);
}

void TWatchWordsForm::ButtonRemoveClick() {
  const std::optional<int> row = CurrentRow();
  if (!row) return;
  FItems.Remove(*row);
  if (FItems.rowCount() > 0) {
    // Selects the entry that moved up into the gap, or the new last one: of three rows, removing
    // row 0 selects row 0, and removing row 2 selects min(2, 1) = 1.
    ui->ListBox1->setCurrentIndex(FItems.index(std::min(*row, FItems.rowCount() - 1)));
  }
  UpdateButtons();
}

void TWatchWordsForm::OpenRuleDialog(std::optional<int> row) {
  if (FRuleDialog != nullptr) return;
  const TWatchList& list = FItems.List();
  // Names of the other rules, for the dialog to check against. The edited row's own name is left
  // out so that it can be kept; phrases have no part in this.
  std::vector<std::string> taken;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (!list[i].IsPhrase() && (!row || i != static_cast<std::size_t>(*row))) {
      taken.push_back(list[i].Name);
    }
  }
  // The lines in sight are fetched once, as the dialog opens.
  FRuleDialog = new TRuleDialog(
      this, row ? list[static_cast<std::size_t>(*row)] : TWatchRule{}, std::move(taken),
      FLinesInSight ? FLinesInSight(KPreviewLineBytes) : std::vector<std::string>{});
  FRuleDialog->setAttribute(Qt::WA_DeleteOnClose);
  FRuleDialog->setWindowModality(Qt::WindowModal);
  // `row` is captured by value and used when the dialog ends, so rows must not shift meanwhile;
  // window modality keeps the user from this window's buttons and menu. Deletion on close is
  // deferred to the event loop, so Entry() can still be read here, and the pointer is cleared
  // before the dialog goes.
  connect(FRuleDialog, &QDialog::finished, this, [this, row](int result) {
    if (result == QDialog::Accepted) {
      // Put may return another row than the one edited, when a phrase became a rule or the
      // reverse; the selection follows the entry there.
      ui->ListBox1->setCurrentIndex(FItems.index(FItems.Put(row, FRuleDialog->Entry())));
      UpdateButtons();
    }
    FRuleDialog = nullptr;
  });
  FRuleDialog->open();
}

void TWatchWordsForm::ButtonSetClick() {
  // The follower gets its list before the signal goes out, so slots connected to it already find
  // the new list active.
  FFollower.SetWatchList(FItems.List());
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
  // Masking leaves out the keypad modifier, so Enter on the numeric keypad counts as unmodified.
  const Qt::KeyboardModifiers held = event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier |
                                                          Qt::AltModifier | Qt::MetaModifier);
  if (held != Qt::NoModifier) return true;
  if (enter) {
    // With the focus on ButtonCancel, Enter cancels; with it on the list, the cast gives null and
    // ButtonSet is clicked.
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
  // Returning true keeps the key from the button, so one press is not handled twice. Other keys,
  // such as Space, give false and reach the button as usual.
  if (event->type() == QEvent::KeyPress) return HandleKey(*static_cast<QKeyEvent*>(event));
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace quorv
