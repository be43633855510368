#include "windows/form_follow.h"

#include <utility>

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QMimeData>
#include <QStatusBar>
#include <QUrl>

#include "settings/geometry.h"
#include "settings/ini_path.h"
#include "ui_form_follow.h"
#include "windows/app_title.h"
#include "windows/design_fonts.h"
#include "windows/display_text.h"
#include "windows/load_progress.h"
#include "windows/local_path.h"
#include "windows/log_view.h"
#include "windows/open_dialog.h"
#include "windows/watch_words_form.h"

namespace quorv {
namespace {

constexpr int KPollInterval = 1000;  // ms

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
      FFollower(*this, FFiles, *FWorker) {
  ui->setupUi(this);
  AddFontFallbacks(*this);
  FTimerWatch.setInterval(KPollInterval);
  connect(&FTimerWatch, &QTimer::timeout, this, &TFormFollow::TimerWatchTimer);
  ui->MenuOpen->setShortcuts(QKeySequence::Open);
  ui->Exit1->setShortcuts(QKeySequence::Quit);
  connect(ui->MenuOpen, &QAction::triggered, this, &TFormFollow::MenuOpenClick);
  connect(ui->Exit1, &QAction::triggered, this, &QWidget::close);
  connect(ui->MenuWatchStrings, &QAction::triggered, this, &TFormFollow::MenuWatchStringsClick);
  FormCreate();
  FWatchWordsForm = std::make_unique<TWatchWordsForm>(FFollower, FBoxes);
}

TFormFollow::~TFormFollow() = default;

TLogView& TFormFollow::MemoContents() noexcept { return *ui->MemoContents; }

void TFormFollow::FormCreate() {
  ui->MemoContents->Clear();
  FSettings = FSeams.LocateSettings(FSeams.ExecutablePath);
  ApplyStoredGeometry();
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
                                      : CannotWriteMessage(FSettings.Path);
  if (error) FBoxes.ShowError(this, Decoded(*error));
}

void TFormFollow::SetLines(std::shared_ptr<const TLineSource> lines) {
  ui->MemoContents->SetLines(std::move(lines));
}

void TFormFollow::LinesChanged(std::size_t firstChanged) {
  ui->MemoContents->LinesChanged(firstChanged);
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

void TFormFollow::RaiseAlert(const TAlert&) { FWatchWordsForm->RaiseAlert(FSeams.Now()); }

void TFormFollow::StatusChanged() {
  QStatusBar* status = statusBar();
  if (FFollower.State() != TFollowState::Loading) {
    status->hide();
    return;
  }
  status->showMessage(LoadProgressText(FFollower.Progress()));
  status->show();
}

void TFormFollow::TimerWatchTimer() {
  if (FBoxes.Open()) return;
  FFollower.PollTick();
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
