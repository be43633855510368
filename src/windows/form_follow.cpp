#include "windows/form_follow.h"

#include <utility>

#include <QActionGroup>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

#include "settings/geometry.h"
#include "settings/ini_path.h"
#include "settings/settings_messages.h"
#include "settings/view_settings.h"
#include "ui_form_follow.h"
#include "windows/alert_notice.h"
#include "windows/app_title.h"
#include "windows/design_fonts.h"
#include "windows/display_text.h"
#include "windows/encoding_names.h"
#include "windows/find_bar.h"
#include "windows/find_needles.h"
#include "windows/local_path.h"
#include "windows/log_view.h"
#include "windows/open_dialog.h"
#include "windows/status_line.h"
#include "windows/watch_words_form.h"
#include "windows/window_messages.h"

namespace quorv {
namespace {

constexpr int KPollInterval = 1000;     // ms
constexpr int KStatusMessageMs = 5000;  // how long the status line tells a marked-line search
// The caption before the followed file's path; the version is the project's.
constexpr char KCaptionPrefix[] = "Quorvwatch Ver." QUORV_VERSION " - ";

QString Decoded(std::string_view bytes) { return DecodeForDisplay(bytes); }

// A worker whose news reaches the follower through `window`'s event loop.
std::unique_ptr<TWorker> MakeThreadWorker(QObject& window) {
  return std::make_unique<TThreadWorker>([&window](std::function<void()> news) {
    QMetaObject::invokeMethod(&window, std::move(news), Qt::QueuedConnection);
  });
}

}  // namespace

std::optional<std::vector<std::string>> LocalDropPaths(const QMimeData& data) {
  if (!data.hasUrls()) return std::nullopt;
  std::vector<std::string> paths;
  for (const QUrl& url : data.urls()) {
    std::optional<std::string> path = DroppedFilePath(url);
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
      FWorker(FSeams.MakeWorker ? FSeams.MakeWorker() : MakeThreadWorker(*this)),
      FChangeWatch(std::make_unique<TSystemChangeWatch>([this](std::function<void()> news) {
        QMetaObject::invokeMethod(
            this, [this, news = std::move(news)] { ChangeTold(news); }, Qt::QueuedConnection);
      })),
      FFollower(*this, FFiles, *FWorker, FChangeWatch.get()),
      FStatusLine(new TStatusLine(this)),
      FFindBar(new TFindBar(this)),
      FFindWorker(FSeams.MakeWorker ? FSeams.MakeWorker() : MakeThreadWorker(*this)),
      FFinder(*FFindWorker) {
  ui->setupUi(this);
  setStatusBar(FStatusLine);
  ui->centralLayout->addWidget(FFindBar);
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
  connect(FFindBar, &TFindBar::FindRequested, this, &TFormFollow::Find);
  connect(FFindBar, &TFindBar::TextChanged, this, &TFormFollow::ShowFoundMarks);
  connect(FFindBar, &TFindBar::Closed, this, [this] {
    FFinder.Cancel();
    ui->MemoContents->SetFoundText({}, false);
    ui->MemoContents->setFocus();
  });
  BuildEncodingMenu();
  FormCreate();
  FWatchWordsForm = std::make_unique<TWatchWordsForm>(FFollower, FBoxes);
  connect(FWatchWordsForm.get(), &TWatchWordsForm::WatchWordsChanged, this,
          &TFormFollow::WatchWordsChanged);
  WatchWordsChanged();
}

TFormFollow::~TFormFollow() = default;

TLogView& TFormFollow::MemoContents() noexcept { return *ui->MemoContents; }

void TFormFollow::FormCreate() {
  ui->MemoContents->Clear();
  FSettings = FSeams.LocateSettings(FSeams.ExecutablePath);
  ApplyStoredGeometry();
  ApplyStoredEncoding();
  UpdateCaption();
  setAcceptDrops(true);
}

void TFormFollow::ApplyStoredGeometry() {
  const QRect primary = FSeams.Screens().Primary;
  const TGeometryRead read = ReadGeometry(FSettings.ReadPath(), KFormFollowDesign,
                                          TScreenSize{primary.width(), primary.height()});
  PlaceOuter(read.Geometry);
  if (read.Error) FBoxes.ShowError(this, Decoded(*read.Error));
}

void TFormFollow::BuildEncodingMenu() {
  FMenuEncoding = ui->MenuOption->addMenu(QStringLiteral("&Encoding"));
  FMenuEncoding->setObjectName(QStringLiteral("MenuEncoding"));
  auto* group = new QActionGroup(FMenuEncoding);
  for (const TEncodingName& name : OfferedEncodings()) {
    QAction* action = FMenuEncoding->addAction(
        QString::fromLatin1(name.Caption.data(), static_cast<qsizetype>(name.Caption.size())));
    action->setData(
        QString::fromLatin1(name.Name.data(), static_cast<qsizetype>(name.Name.size())));
    action->setCheckable(true);
    group->addAction(action);
    connect(action, &QAction::triggered, this,
            [this, choice = name.Choice] { MenuEncodingClick(choice); });
  }
  CheckEncoding(std::nullopt);
}

void TFormFollow::ApplyStoredEncoding() {
  FStoredEncoding = ReadEncodingName(FSettings.ReadPath());
  const TEncodingChoice choice = FStoredEncoding ? ChoiceNamed(*FStoredEncoding) : std::nullopt;
  ui->MemoContents->SetEncoding(choice);
  CheckEncoding(choice);
}

void TFormFollow::CheckEncoding(TEncodingChoice choice) {
  const std::string_view name = NameOf(choice);
  const QString stored = QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
  for (QAction* action : FMenuEncoding->actions()) action->setChecked(action->data() == stored);
}

void TFormFollow::MenuEncodingClick(TEncodingChoice choice) {
  ui->MemoContents->SetEncoding(choice);
  ShowFoundMarks();
  CheckEncoding(choice);
  if (!choice && !FStoredEncoding) return;
  const std::string_view name = NameOf(choice);
  const std::optional<std::string> error = PrepareSettingsWrite(FSettings)
                                               ? WriteEncodingName(FSettings.Path, name)
                                               : MessageWith(KCannotWriteMessage, FSettings.Path);
  if (error) {
    FBoxes.ShowError(this, Decoded(*error));
    return;
  }
  FStoredEncoding = std::string(name);
}

void TFormFollow::PlaceOuter(const TGeometry& geometry) {
  move(geometry.Left, geometry.Top);
  resize(ClientSizeFor(*this, geometry));
  if (!HasFrame(*this)) FOuterToFit = geometry;
}

bool TFormFollow::event(QEvent* event) {
  const bool handled = QMainWindow::event(event);
  const QEvent::Type type = event->type();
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
  const std::optional<std::string> error =
      PrepareSettingsWrite(FSettings) ? WriteGeometry(FSettings.Path, StoredGeometry(*this))
                                      : MessageWith(KCannotWriteMessage, FSettings.Path);
  if (error) FBoxes.ShowError(this, Decoded(*error));
}

void TFormFollow::SetLines(std::shared_ptr<const TLineSource> lines) {
  ui->MemoContents->SetLines(std::move(lines));
  FLastAlertLine.reset();
  RefreshStatus();
}

void TFormFollow::WatchWordsChanged() {
  const TLineBuffer& words = FFollower.WatchWords();
  FMarkedPhrases = std::make_shared<const TPhraseMatcher>(words);
  if (FMarkedPhrases->Empty()) FMarkedPhrases.reset();
  ui->MemoContents->SetPhrases(FMarkedPhrases);
  RefreshStatus();
}

void TFormFollow::ShowFoundMarks() {
  ui->MemoContents->SetFoundText(FFindBar->isHidden()
                                     ? std::vector<TNeedle>()
                                     : FindNeedles(FFindBar->Text(), ui->MemoContents->Encoding()),
                                 !FFindBar->MatchCase());
}

void TFormFollow::LinesChanged(std::size_t firstChanged) {
  ui->MemoContents->LinesChanged(firstChanged);
  RefreshStatus();
}

void TFormFollow::ScrollToEnd() { ui->MemoContents->ScrollToEnd(); }

void TFormFollow::SetTimerEnabled(bool enabled) {
  if (!enabled) {
    FTimerWatch.stop();
  } else if (!FTimerWatch.isActive()) {
    FTimerWatch.start();
  }
}

void TFormFollow::UpdateCaption() {
  setWindowTitle(QString::fromLatin1(KCaptionPrefix) + Decoded(FFollower.FilePath()));
}

void TFormFollow::ShowMessage(std::string_view text) { FBoxes.ShowMessage(this, Decoded(text)); }

void TFormFollow::RaiseAlert(const TAlert& alert) {
  FWatchWordsForm->RaiseAlert(FSeams.Now());
  if (FAlerts.Count++ == 0) {
    QMetaObject::invokeMethod(
        this, [this] { FinishAlerts(); }, Qt::QueuedConnection);
  }
  FAlerts.Last = alert;
  const TLineBuffer& words = FFollower.WatchWords();
  if (alert.Phrase < words.Count()) {
    FAlerts.Phrase = words.Line(alert.Phrase);
  } else {
    FAlerts.Phrase.reset();
  }
  FAlerts.Lines = &FFollower.Lines();
}

void TFormFollow::FinishAlerts() {
  const TAlertBatch alerts = std::exchange(FAlerts, {});
  FWatchWordsForm->SelectPhrase(alerts.Phrase);
  FSeams.AskAttention(*this);
  // The line counts among the lines shown unless other lines came meanwhile.
  const TLineSource& lines = FFollower.Lines();
  const bool lineShown = alerts.Lines == &lines && alerts.Last.Line < lines.Count();
  if (!FNotifier) FNotifier = FSeams.MakeNotifier ? FSeams.MakeNotifier() : MakeDesktopNotifier();
  FNotifier->Notify(AlertNotice(
      alerts.Phrase.value_or(std::string()), FFollower.FilePath(),
      lineShown ? NoticeLineText(lines, alerts.Last.Line, ui->MemoContents->Encoding()) : QString(),
      alerts.Count));
  if (lineShown) {
    FLastAlertLine = alerts.Last.Line;
    ui->MemoContents->MarkAlertLine(FLastAlertLine);
    emit Alerted(alerts.Last.Line);
  }
}

void TFormFollow::StatusChanged() { RefreshStatus(); }

void TFormFollow::ViewFollowingChanged(bool following, quint64 newLinesBelow) {
  FViewFollowing = following;
  FNewLinesBelow = newLinesBelow;
  RefreshStatus();
}

void TFormFollow::RefreshStatus() {
  TStatusFacts facts;
  facts.State = FFollower.State();
  facts.Failing = FFollower.Failing();
  facts.Notified = FFollower.Notified();
  facts.Progress = FFollower.Progress();
  facts.Lines = FFollower.Lines().Count();
  facts.Size = FFollower.LastSize();
  facts.Phrases = FFollower.WatchWords().Count();
  facts.Following = FViewFollowing;
  facts.NewLinesBelow = FNewLinesBelow;
  FStatusLine->Show(facts);
}

void TFormFollow::TimerWatchTimer() {
  if (FBoxes.Open()) return;
  FFollower.PollTick();
}

void TFormFollow::ChangeTold(std::function<void()> news) {
  if (FBoxes.Open()) {
    QTimer::singleShot(KPollInterval, this, [this, news = std::move(news)] { ChangeTold(news); });
    return;
  }
  news();
}

void TFormFollow::MenuOpenClick() {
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
  const QPoint topLeft((desktop.width() - outer.width()) / 2 + desktop.left(),
                       (desktop.height() - outer.height()) / 2 + desktop.top());
  FWatchWordsForm->ShowFromMenu(topLeft, FSettings);
}

void TFormFollow::MenuFindClick() {
  FFindBar->Open();
  ShowFoundMarks();
}

void TFormFollow::Find(TFindDirection direction) {
  FFindBar->show();
  const TEncodingChoice encoding = ui->MemoContents->Encoding();
  std::vector<TNeedle> needles = FindNeedles(FFindBar->Text(), encoding);
  if (FFindBar->Text().isEmpty()) {
    FFindBar->Open();
    return;
  }
  if (needles.empty()) {  // the chosen encoding has no bytes for the text
    FFinder.Cancel();
    FFindBar->ShowMessage(QString::fromUtf8(KNotFoundMessage));
    return;
  }
  const TFileLines& lines = FFollower.Lines();
  TFindRequest request;
  request.File = lines.File();
  request.End = lines.Index().End();
  request.From = FindStart(direction);
  request.Direction = direction;
  request.Needles = std::move(needles);
  request.IgnoreAsciiCase = !FFindBar->MatchCase();
  if (encoding) request.StartsChar = CharStartTest(*encoding);
  FFindBar->ShowMessage(QString::fromUtf8(KSearchingMessage));
  ShowFoundMarks();
  FFinder.Find(std::move(request),
               [this, direction, searched = lines.File()](const TFindResult& result) {
                 FindDone(result, direction, TSought::Text, searched);
               });
}

void TFormFollow::FindMarkedLine(TFindDirection direction) {
  if (!FMarkedPhrases) {
    Say(TSought::MarkedLine, QString::fromUtf8(KNoMarkedLineMessage));
    return;
  }
  const TFileLines& lines = FFollower.Lines();
  const std::size_t caretLine = ui->MemoContents->CaretPosition().Line;
  // From the start of the line after the caret's, or back from the start of the caret's.
  const std::size_t line = direction == TFindDirection::Forward ? caretLine + 1 : caretLine;
  TFindRequest request;
  request.File = lines.File();
  request.End = lines.Index().End();
  request.From = line < lines.Count() ? lines.Index().Range(line).Start : request.End;
  request.Direction = direction;
  request.Phrases = FMarkedPhrases;
  // This search replaces a find under way, which then says nothing more.
  if (FFinder.Running()) FFindBar->ShowMessage(QString());
  FFinder.Find(std::move(request),
               [this, direction, searched = lines.File()](const TFindResult& result) {
                 FindDone(result, direction, TSought::MarkedLine, searched);
               });
}

void TFormFollow::Say(TSought sought, const QString& message) {
  if (sought == TSought::Text) {
    FFindBar->ShowMessage(message);
  } else if (message.isEmpty()) {
    FStatusLine->clearMessage();
  } else {
    FStatusLine->showMessage(message, KStatusMessageMs);
  }
}

std::uint64_t TFormFollow::FindStart(TFindDirection direction) const {
  const TLogView& view = *ui->MemoContents;
  if (FFound && view.AnchorPosition() == FFound->Anchor && view.CaretPosition() == FFound->Caret) {
    return direction == TFindDirection::Forward ? FFound->End : FFound->Start;
  }
  const TFileLines& lines = FFollower.Lines();
  const std::size_t line = view.CaretPosition().Line;
  return line < lines.Count() ? lines.Index().Range(line).Start : lines.Index().End();
}

void TFormFollow::FindDone(const TFindResult& result, TFindDirection direction, TSought sought,
                           const std::shared_ptr<TOpenFile>& searched) {
  const TFileLines& lines = FFollower.Lines();
  if (lines.File() != searched) {
    // Another file was loaded meanwhile: search it instead.
    if (sought == TSought::Text) {
      Find(direction);
    } else {
      FindMarkedLine(direction);
    }
    return;
  }
  const QString notFound =
      QString::fromUtf8(sought == TSought::Text ? KNotFoundMessage : KNoMarkedLineMessage);
  switch (result.Outcome) {
    case TFindResult::TOutcome::Cancelled:
      return;
    case TFindResult::TOutcome::Failed:
      Say(sought, Decoded(KUnknownFileMessage));
      return;
    case TFindResult::TOutcome::NotFound:
      Say(sought, notFound);
      return;
    case TFindResult::TOutcome::Found:
      break;
  }
  const std::size_t line = lines.Index().LineEndingAfter(result.Offset);
  const std::uint64_t end = result.Offset + result.Length;
  if (line >= lines.Count() || lines.Index().Range(line).Start > result.Offset ||
      lines.Index().Range(line).End < end) {
    Say(sought, notFound);  // the file changed meanwhile
    return;
  }
  const std::uint64_t lineStart = lines.Index().Range(line).Start;
  TLogView& view = *ui->MemoContents;
  view.SelectBytes(line, result.Offset - lineStart, end - lineStart);
  if (sought == TSought::Text) {
    FFound = TFoundPlace{result.Offset, end, view.AnchorPosition(), view.CaretPosition()};
  }
  const char* wrapped =
      direction == TFindDirection::Forward ? KWrappedToTopMessage : KWrappedToBottomMessage;
  Say(sought, result.Wrapped ? QString::fromUtf8(wrapped) : QString());
}

void TFormFollow::DropFiles(const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  if (paths.size() > 1) {
    FBoxes.ShowMessage(this, QString::fromLatin1(KOnlyOneFileMessage));
    return;
  }
  FFollower.OpenFile(paths.front());
}

void TFormFollow::dragEnterEvent(QDragEnterEvent* event) {
  if (LocalDropPaths(*event->mimeData())) event->acceptProposedAction();
}

void TFormFollow::dragMoveEvent(QDragMoveEvent* event) {
  if (LocalDropPaths(*event->mimeData())) event->acceptProposedAction();
}

void TFormFollow::dropEvent(QDropEvent* event) {
  const std::optional<std::vector<std::string>> paths = LocalDropPaths(*event->mimeData());
  if (!paths) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  DropFiles(*paths);
}

}  // namespace quorv
