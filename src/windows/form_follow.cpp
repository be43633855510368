/*
 * Builds the main window and passes work between the user, the follower and the parts that search,
 * match and alert. Lines from the follower go to the view first, then to the parts that depend on
 * them, and RefreshStatus rebuilds the status line from the current state. News from other threads
 * is posted to this one, and polls and change news are held back while a message box is open. The
 * order of construction matters: the matching controller and the encoding menu must exist before
 * FormCreate applies the stored settings, and the alerts need the watch-words window.
 */
#include "windows/form_follow.h"

#include <algorithm>
#include <utility>

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QMimeData>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSplitter>
#include <QUrl>

#include "layout/alert_notice.h"
#include "layout/app_title.h"
#include "layout/display_text.h"
#include "layout/encoding_names.h"
#include "layout/find_needles.h"
#include "quorv/version.h"
#include "settings/geometry.h"
#include "settings/ini_path.h"
#include "ui_form_follow.h"
#include "windows/alert_dispatcher.h"
#include "windows/design_fonts.h"
#include "windows/encoding_menu.h"
#include "windows/find_bar.h"
#include "windows/find_controller.h"
#include "windows/local_path.h"
#include "windows/log_view.h"
#include "windows/matching_controller.h"
#include "windows/matching_list.h"
#include "windows/matching_pane.h"
#include "windows/open_dialog.h"
#include "windows/settings_write.h"
#include "windows/status_line.h"
#include "windows/thread_post.h"
#include "windows/watch_words_form.h"
#include "windows/window_messages.h"

namespace quorv {
namespace {

constexpr int KPollInterval = 1000;  // ms

QString Decoded(std::string_view bytes) { return DecodeForDisplay(bytes); }

// Hands functions from any thread to the event loop of the thread that calls this. The post
// goes with the returned function: whoever holds it must have ended the threads that call it
// before dropping its last copy.
std::function<void(std::function<void()>)> ThreadPost() {
  // std::function copies what it holds, so the post is shared: each copy of the returned function
  // posts through the same object.
  auto post = std::make_shared<TThreadPost>();
  return [post](std::function<void()> news) { post->Post(std::move(news)); };
}

// A worker whose news reaches the follower through the event loop of the thread that makes it.
std::unique_ptr<TWorker> MakeThreadWorker() {
  return std::make_unique<TThreadWorker>(ThreadPost());
}

}  // namespace

std::optional<std::vector<std::string>> LocalDropPaths(const QMimeData& data) {
  if (!data.hasUrls()) return std::nullopt;
  std::vector<std::string> paths;
  for (const QUrl& url : data.urls()) {
    std::optional<std::string> path = DroppedFilePath(url);
    // One URL without a local path refuses the whole drop: a file together with a web link gives
    // nullopt, not the file alone.
    if (!path) return std::nullopt;
    paths.push_back(std::move(*path));
  }
  if (paths.empty()) return std::nullopt;
  return paths;
}

TFormFollow::TFormFollow(TFormFollowSeams seams)
    : FSeams(std::move(seams)),
      FBoxes(ApplicationTitle(FSeams.ExecutablePath), FSeams.ShowBox),
      ui(std::make_unique<Ui::FormFollow>()),
      FWorker(FSeams.MakeWorker ? FSeams.MakeWorker() : MakeThreadWorker()),
      FChangeWatch(std::make_unique<TSystemChangeWatch>(
          [this, post = ThreadPost()](std::function<void()> news) {
            // Goes through ChangeTold instead of running at once, so that an open message box
            // holds it back.
            post([this, news = std::move(news)] { ChangeTold(news); });
          })),
      FFollower(*this, FFiles, *FWorker, FChangeWatch.get()),
      FStatusLine(new TStatusLine(this)),
      FFindBar(new TFindBar(this)),
      FSplitter(new QSplitter(Qt::Vertical, this)),
      FMatchingPane(new TMatchingPane(FSplitter)) {
  ui->setupUi(this);
  setStatusBar(FStatusLine);
  // The view over the matching-lines pane; the pane keeps its height when the window is resized.
  ui->centralLayout->removeWidget(ui->MemoContents);
  // Adding the view and then the pane fixes them as indexes 0 and 1, which the stretch factors
  // below and the sizes in SizePane rely on.
  FSplitter->addWidget(ui->MemoContents);
  FSplitter->addWidget(FMatchingPane);
  FSplitter->setStretchFactor(0, 1);
  FSplitter->setStretchFactor(1, 0);
  // Neither part can be dragged down to nothing; the pane goes away only through
  // ShowMatchingLines.
  FSplitter->setChildrenCollapsible(false);
  // Qt shows the children of a window along with it unless they were hidden explicitly, so this
  // keeps the pane closed until ShowMatchingLines opens it.
  FMatchingPane->hide();
  FMatchingPane->List().setFont(ui->MemoContents->font());
  ui->centralLayout->addWidget(FSplitter, 1);
  ui->centralLayout->addWidget(FFindBar);
  // Find and the matching lines each ask for a worker of their own, apart from the follower's, so
  // that a long search does not hold up its reads.
  FFind = std::make_unique<TFindController>(
      FFollower, *ui->MemoContents, *FFindBar, *FStatusLine,
      FSeams.MakeWorker ? FSeams.MakeWorker() : MakeThreadWorker());
  FMatching = std::make_unique<TMatchingController>(
      FFollower, *ui->MemoContents, *FFindBar, *FMatchingPane,
      FSeams.MakeWorker ? FSeams.MakeWorker() : MakeThreadWorker());
  ui->MenuMatchingLines->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M));
  connect(ui->MenuMatchingLines, &QAction::toggled, this, &TFormFollow::ShowMatchingLines);
  connect(ui->MenuSaveMatching, &QAction::triggered, this, &TFormFollow::MenuSaveMatchingClick);
  for (const QKeySequence& keys :
       {QKeySequence(Qt::Key_F6), QKeySequence(Qt::SHIFT | Qt::Key_F6)}) {
    connect(new QShortcut(keys, this), &QShortcut::activated, this, &TFormFollow::SwitchPaneFocus);
  }
  AddFontFallbacks(*this);
  FTimerWatch.setInterval(KPollInterval);
  connect(&FTimerWatch, &QTimer::timeout, this, &TFormFollow::TimerWatchTimer);
  ui->MenuOpen->setShortcuts(QKeySequence::Open);
  ui->Exit1->setShortcuts(QKeySequence::Quit);
  connect(ui->MenuOpen, &QAction::triggered, this, &TFormFollow::MenuOpenClick);
  connect(ui->Exit1, &QAction::triggered, this, &QWidget::close);
  connect(ui->MenuWatchStrings, &QAction::triggered, this, &TFormFollow::MenuWatchStringsClick);
  ui->MenuFind->setShortcuts(QKeySequence::Find);
  ui->MenuFindNext->setShortcuts(QKeySequence::FindNext);
  ui->MenuFindPrevious->setShortcuts(QKeySequence::FindPrevious);
  connect(ui->MenuFind, &QAction::triggered, this, &TFormFollow::MenuFindClick);
  connect(ui->MenuFindNext, &QAction::triggered, this, [this] { Find(TFindDirection::Forward); });
  connect(ui->MenuFindPrevious, &QAction::triggered, this,
          [this] { Find(TFindDirection::Backward); });
  ui->MenuNextMarked->setShortcut(QKeySequence(Qt::Key_F8));
  ui->MenuPreviousMarked->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F8));
  connect(ui->MenuNextMarked, &QAction::triggered, this,
          [this] { FindMarkedLine(TFindDirection::Forward); });
  connect(ui->MenuPreviousMarked, &QAction::triggered, this,
          [this] { FindMarkedLine(TFindDirection::Backward); });
  connect(ui->MemoContents, &TLogView::FollowingChanged, this, &TFormFollow::ViewFollowingChanged);
  FEncodingMenu =
      std::make_unique<TEncodingMenu>(*ui->MenuOption, *ui->MemoContents, FSettings, FBoxes, *this);
  // The find text's bytes depend on the encoding.
  connect(FEncodingMenu.get(), &TEncodingMenu::Chosen, FFind.get(),
          &TFindController::ShowFoundMarks);
  connect(FEncodingMenu.get(), &TEncodingMenu::Chosen, FMatching.get(),
          &TMatchingController::QueryChanged);
  // Needs FMatching and FEncodingMenu, which take the stored pane state and encoding. FAlerts is
  // still null at this point, which RefreshStatus allows for.
  FormCreate();
  FWatchWordsForm = std::make_unique<TWatchWordsForm>(FFollower, FBoxes);
  connect(FWatchWordsForm.get(), &TWatchWordsForm::WatchWordsChanged, this,
          &TFormFollow::WatchWordsChanged);
  FWatchWordsForm->SetLinesInSight(
      [view = ui->MemoContents](std::size_t limit) { return view->LinesInSight(limit); });
  FAlerts = std::make_unique<TAlertDispatcher>(
      FFollower, *FWatchWordsForm, *ui->MemoContents, *this,
      TAlertSeams{FSeams.Now, FSeams.MakeNotifier, FSeams.AskAttention, FSeams.PlaySound,
                  FSeams.CommandArgs});
  connect(FAlerts.get(), &TAlertDispatcher::Alerted, this, &TFormFollow::Alerted);
  connect(FAlerts.get(), &TAlertDispatcher::StatusChanged, this, &TFormFollow::RefreshStatus);
  connect(FAlerts.get(), &TAlertDispatcher::RuleAlertChanged, this,
          [this](std::size_t rule, const QString& text) {
            const TWatchList& list = FFollower.WatchList();
            // A rule number past the end of the present list is ignored, as there is no rule to
            // name.
            if (rule < list.size()) FWatchWordsForm->ShowRuleAlert(ShownName(list[rule]), text);
          });
  // Gives the view, the pane and the alerts the watch list as it stands at start. It uses FAlerts
  // without a check, so it must come after that is made.
  WatchWordsChanged();
}

TFormFollow::~TFormFollow() = default;

TLogView& TFormFollow::MemoContents() noexcept { return *ui->MemoContents; }

std::optional<std::size_t> TFormFollow::LastAlertLine() const noexcept {
  return FAlerts->LastAlertLine();
}

void TFormFollow::FormCreate() {
  ui->MemoContents->Clear();
  // Chosen before the geometry, encoding and pane are applied, since those are read from the place
  // it names.
  FSettings = FSeams.LocateSettings(FSeams.ExecutablePath);
  ApplyStoredGeometry();
  FEncodingMenu->ApplyStored();
  ApplyStoredPane();
  UpdateCaption();
  setAcceptDrops(true);
}

void TFormFollow::ApplyStoredGeometry() {
  const QRect primary = FSeams.Screens().Primary;
  const TGeometryRead read = ReadGeometry(FSettings.ReadPath(), KFormFollowDesign,
                                          TScreenSize{primary.width(), primary.height()});
  // The geometry is used even when the read reports an error, and the window is placed before the
  // error box opens over it.
  PlaceOuter(read.Geometry);
  if (read.Error) FBoxes.ShowError(this, Decoded(read.Error->Text));
}

void TFormFollow::ApplyStoredPane() {
  FStoredPane = ReadMatchingPaneSettings(FSettings.ReadPath());
  // Taken over even when the pane stays hidden, so that its first showing gets the stored height
  // and closing does not lose it.
  FPaneHeight = FStoredPane.Height;
  if (FStoredPane.Shown) ShowMatchingLines(true);
}

TMatchingPaneSettings TFormFollow::PaneSettings() const {
  // isHidden tells whether the pane itself was hidden; isVisible would also be false while only
  // the window is not on screen. A hidden pane reports the height it last had.
  const bool shown = !FMatchingPane->isHidden();
  return {shown, shown ? FMatchingPane->height() : FPaneHeight};
}

void TFormFollow::ShowMatchingLines(bool shown) {
  // Compares with the pane and not with the menu item, which has already changed when its toggled
  // signal leads here.
  if (shown == !FMatchingPane->isHidden()) return;
  {
    // When the call does not come from the menu, setChecked would emit toggled and enter this
    // method again. The pane has not changed yet at this point, so the test above would not stop
    // that.
    const QSignalBlocker quiet(ui->MenuMatchingLines);
    ui->MenuMatchingLines->setChecked(shown);
  }
  ui->MenuSaveMatching->setEnabled(shown);
  if (shown) {
    FMatchingPane->show();
    // The splitter has its height once the window is shown.
    FSizePaneOnShow = !isVisible();
    if (!FSizePaneOnShow) SizePane();
  } else {
    // Read while the pane still has its place in the splitter; the next showing and PaneSettings
    // use it.
    FPaneHeight = FMatchingPane->height();
    // Moved before the pane is hidden, since Qt would otherwise choose the next widget for the
    // focus by itself.
    if (FMatchingPane->isAncestorOf(focusWidget())) ui->MemoContents->setFocus();
    FMatchingPane->hide();
  }
  FMatching->SetShown(shown);
}

void TFormFollow::SizePane() {
  // A pane never shown takes a third of the room.
  const int total = FSplitter->height();
  // The pane gets at most nine tenths of the room. In a splitter 600 high, a height of 0 gives 600
  // / 3 = 200 and leaves the view 400, while a stored 580 is cut to 540 and leaves 60.
  const int pane = std::min(FPaneHeight > 0 ? FPaneHeight : total / 3, total * 9 / 10);
  FSplitter->setSizes({std::max(total - pane, 1), pane});
}

void TFormFollow::MenuSaveMatchingClick() {
  if (FMatchingPane->isHidden()) return;
  const QString path = FSeams.AskSavePath ? FSeams.AskSavePath(*this)
                                          : QFileDialog::getSaveFileName(
                                                this, QString::fromUtf8(KSaveMatchingCaption));
  if (path.isEmpty()) return;
  if (const std::optional<QString> reason = FMatching->Save(path)) {
    // Both values go into one arg call, so a path that itself holds %1 or %2 is not taken for a
    // place to fill in.
    FBoxes.ShowError(this, QString::fromUtf8(KMatchingSaveFailedMessage).arg(path, *reason));
  }
}

void TFormFollow::SwitchPaneFocus() {
  if (FMatchingPane->isHidden()) return;
  if (FMatchingPane->isAncestorOf(focusWidget())) {
    ui->MemoContents->setFocus(Qt::ShortcutFocusReason);
  } else {
    FMatchingPane->List().setFocus(Qt::ShortcutFocusReason);
  }
}

void TFormFollow::MenuEncodingClick(TEncodingChoice choice) { FEncodingMenu->Choose(choice); }

void TFormFollow::PlaceOuter(const TGeometry& geometry) {
  // The geometry describes the window with its frame, but resize sets the size without it. Before
  // the window manager has added a frame the size is only provisional, so the geometry is kept in
  // FOuterToFit for event to fit again.
  move(geometry.Left, geometry.Top);
  resize(ClientSizeFor(*this, geometry));
  if (!HasFrame(*this)) FOuterToFit = geometry;
}

bool TFormFollow::event(QEvent* event) {
  // The base class goes first, so that the window has taken in the event before its state is
  // looked at below.
  const bool handled = QMainWindow::event(event);
  const QEvent::Type type = event->type();
  // Completes a ShowMatchingLines call made before the window was shown, when the splitter had no
  // real height to divide. The flag is cleared, so later showings keep the sizes the user set.
  if (type == QEvent::Show && FSizePaneOnShow) {
    FSizePaneOnShow = false;
    SizePane();
  }
  // The first move or resize that finds a frame corrects the size. FOuterToFit is then emptied, so
  // that the user's own resizing is left alone.
  if (FOuterToFit && (type == QEvent::Move || type == QEvent::Resize) && HasFrame(*this)) {
    resize(ClientSizeFor(*this, *FOuterToFit));
    FOuterToFit.reset();
  }
  return handled;
}

void TFormFollow::closeEvent(QCloseEvent* event) {
  FormClose();
  event->accept();
}

void TFormFollow::FormClose() {
  // A window that cannot be closed would trap the user: a failed write is only reported.
  WriteSettings(FSettings, FBoxes, this, [this](const std::string& path) {
    return WriteGeometry(path, StoredGeometry(*this));
  });
  const TMatchingPaneSettings pane = PaneSettings();
  // The pane's settings are compared with those last read or written. FStoredPane changes only
  // after a successful write, so a failed one is tried again if the window is closed again.
  if (pane != FStoredPane &&
      WriteSettings(FSettings, FBoxes, this, [&pane](const std::string& path) {
        return WriteMatchingPaneSettings(path, pane);
      })) {
    FStoredPane = pane;
  }
}

void TFormFollow::SetLines(std::shared_ptr<const TLineSource> lines) {
  // The view comes first because the alerts and the matching controller both hold a reference to
  // it and should find the new lines there.
  ui->MemoContents->SetLines(std::move(lines));
  FAlerts->LinesReplaced();
  FMatching->LinesReplaced();
  RefreshStatus();
}

void TFormFollow::WatchWordsChanged() {
  std::vector<std::optional<std::uint32_t>> colours;
  // Each rule gets an entry, with nullopt for one without a colour, so an index means the same
  // here as in the watch list: if only the second of three rules has no colour, the third is still
  // at index 2.
  for (const TWatchRule& rule : FFollower.WatchList()) colours.push_back(rule.Colour);
  FMatching->SetColours(colours);
  // The colours are moved away here, so the matching controller has to be given them before.
  ui->MemoContents->SetWatch(FFollower.ActiveMatcher(), std::move(colours));
  FMatching->QueryChanged();
  FAlerts->WatchListChanged();
  RefreshStatus();
}

void TFormFollow::LinesChanged(std::size_t firstChanged) {
  ui->MemoContents->LinesChanged(firstChanged);
  FMatching->LinesChanged();
  RefreshStatus();
}

void TFormFollow::ScrollToEnd() { ui->MemoContents->ScrollToEnd(); }

// Starting a running QTimer begins its interval anew, so enabling it twice does nothing; otherwise
// repeated calls could keep putting off the next poll.
void TFormFollow::SetTimerEnabled(bool enabled) {
  if (!enabled) {
    FTimerWatch.stop();
  } else if (!FTimerWatch.isActive()) {
    FTimerWatch.start();
  }
}

void TFormFollow::UpdateCaption() {
  setWindowTitle(QString::fromUtf8(KCaptionMessage).arg(QLatin1String(KVersion)) +
                 Decoded(FFollower.FilePath()));
}

void TFormFollow::ShowMessage(std::string_view text) { FBoxes.ShowMessage(this, Decoded(text)); }

void TFormFollow::RaiseAlert(const TAlert& alert) { FAlerts->Raise(alert); }

void TFormFollow::StatusChanged() {
  FAlerts->FollowStateChanged();
  RefreshStatus();
}

// Keeps what the view last told, because RefreshStatus also runs for events that do not come from
// the view and needs these two values then.
void TFormFollow::ViewFollowingChanged(bool following, quint64 newLinesBelow) {
  FViewFollowing = following;
  FNewLinesBelow = newLinesBelow;
  RefreshStatus();
}

// Gathers all the facts afresh on each call, so callers need not say what changed. They must
// update their own state first, as the line shows what is true at the moment of the call.
void TFormFollow::RefreshStatus() {
  TStatusFacts facts;
  facts.State = FFollower.State();
  facts.Failing = FFollower.Failing();
  facts.Notified = FFollower.Notified();
  facts.Progress = FFollower.Progress();
  facts.Lines = FFollower.Lines().Count();
  facts.Size = FFollower.LastSize();
  const TWatchList& list = FFollower.WatchList();
  facts.Phrases = list.size();
  // True as soon as one entry of the list is something other than a plain phrase.
  facts.Rules = std::any_of(list.begin(), list.end(),
                            [](const TWatchRule& rule) { return !rule.IsPhrase(); });
  // The view tells of its following while the window is made, before the alerts' dispatch.
  if (FAlerts) {
    facts.QuietCheck = FAlerts->QuietCheck();
    facts.CommandFailure = FAlerts->CommandFailure();
  }
  facts.Following = FViewFollowing;
  facts.NewLinesBelow = FNewLinesBelow;
  FStatusLine->Show(facts);
}

void TFormFollow::TimerWatchTimer() {
  // A message box runs an event loop of its own, in which the timer keeps firing. The tick is
  // dropped, not saved up: the first one after the box closes polls as usual.
  if (FBoxes.Open()) return;
  FFollower.PollTick();
}

void TFormFollow::ChangeTold(std::function<void()> news) {
  if (FBoxes.Open()) {
    // Unlike a tick, news is not dropped but put off by one poll interval at a time until no box
    // is open. With the window as context, the delayed call is gone once the window is destroyed.
    QTimer::singleShot(KPollInterval, this, [this, news = std::move(news)] { ChangeTold(news); });
    return;
  }
  news();
}

void TFormFollow::MenuOpenClick() {
  // Runs before the dialog opens, so the follower is already stopped while the user chooses and
  // each early return below leaves it so.
  FFollower.BeginOpen();
  QFileDialog dialog(this);
  SetUpOpenDialog(dialog);
  if (!FSeams.RunOpenDialog(dialog)) return;
  const QStringList names = dialog.selectedFiles();
  if (names.isEmpty() || names.first().isEmpty()) return;
  FFollower.OpenFile(CorePath(names.first()));
}

void TFormFollow::MenuWatchStringsClick() {
  const QRect desktop = FSeams.Screens().VirtualDesktop;
  const QSize outer = frameGeometry().size();
  // Adding the desktop's left and top matters when a screen lies left of or above the main one:
  // for a desktop 3200 wide that starts at -1280 and a window 688 wide, x is (3200 - 688) / 2 -
  // 1280 = -24.
  const QPoint topLeft((desktop.width() - outer.width()) / 2 + desktop.left(),
                       (desktop.height() - outer.height()) / 2 + desktop.top());
  FWatchWordsForm->ShowFromMenu(topLeft, FSettings);
}

void TFormFollow::MenuFindClick() { FFind->Open(); }

void TFormFollow::Find(TFindDirection direction) { FFind->Find(direction); }

void TFormFollow::FindMarkedLine(TFindDirection direction) { FFind->FindMarkedLine(direction); }

void TFormFollow::DropFiles(const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  // Refused before the follower is touched, so the file followed so far goes on.
  if (paths.size() > 1) {
    FBoxes.ShowMessage(this, QString::fromLatin1(KOnlyOneFileMessage));
    return;
  }
  FFollower.OpenFile(paths.front());
}

// Qt delivers the drop only if the drag was accepted, so a drag that carries anything but local
// files is turned away while still in the air.
void TFormFollow::dragEnterEvent(QDragEnterEvent* event) {
  if (LocalDropPaths(*event->mimeData())) event->acceptProposedAction();
}

void TFormFollow::dragMoveEvent(QDragMoveEvent* event) {
  if (LocalDropPaths(*event->mimeData())) event->acceptProposedAction();
}

void TFormFollow::dropEvent(QDropEvent* event) {
  // The paths are worked out again from the drop itself; nothing is kept from the enter and move
  // events.
  const std::optional<std::vector<std::string>> paths = LocalDropPaths(*event->mimeData());
  if (!paths) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  DropFiles(*paths);
}

}  // namespace quorv
