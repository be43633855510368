#include "windows/matching_pane.h"

#include <algorithm>
#include <limits>
#include <utility>

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>

#include "windows/log_view.h"
#include "windows/mark_colours.h"
#include "windows/window_messages.h"

namespace quorv {
namespace {

// Bytes of a line that its row shows.
constexpr std::uint64_t KRowBytes = 4096;
// The role that gives a row's line number (from 0); none for a separator.
constexpr int KLineRole = Qt::UserRole;
constexpr int KMostContext = 5;

int RowIndex(std::size_t row) noexcept {
  return static_cast<int>(std::min<std::size_t>(row, std::numeric_limits<int>::max()));
}

int Digits(std::uint64_t number) noexcept {
  int digits = 1;
  for (; number >= 10; number /= 10) ++digits;
  return digits;
}

}  // namespace

TMatchingModel::TMatchingModel(const TMatchingLines& lines, const TLogView& view, QObject* parent)
    : QAbstractListModel(parent), FLines(lines), FView(view) {}

void TMatchingModel::SetColours(std::vector<std::optional<std::uint32_t>> colours) {
  FColours = std::move(colours);
  if (FCount > 0) emit dataChanged(index(0), index(RowIndex(FCount - 1)), {Qt::BackgroundRole});
}

void TMatchingModel::SetContext(unsigned context) {
  FContext = std::min<unsigned>(context, KMostContext);
  Reset();
}

std::uint64_t TMatchingModel::TextLines() const noexcept { return FView.ShownLineCount() - 1; }

void TMatchingModel::Reset() {
  beginResetModel();
  FRows.Build(FLines, FContext, TextLines());
  FCount = FRows.Count();
  FNumberWidth = Digits(TextLines());
  endResetModel();
}

void TMatchingModel::Update() {
  FRows.Build(FLines, FContext, TextLines());
  const std::size_t count = FRows.Count();
  // Growth changes at most the last rows besides adding some: the last line judged again, and
  // the context rows after the last listed line that a new listed line takes into its run.
  const std::size_t slack = 2 * std::size_t{FContext} + 2;
  const std::size_t kept = std::min(count, FCount);
  const int width = Digits(TextLines());
  const std::size_t changedFrom = width != FNumberWidth ? 0 : kept - std::min(kept, slack);
  FNumberWidth = width;
  if (count < FCount) {
    beginRemoveRows({}, RowIndex(count), RowIndex(FCount - 1));
    FCount = count;
    endRemoveRows();
  }
  if (changedFrom < kept) emit dataChanged(index(RowIndex(changedFrom)), index(RowIndex(kept - 1)));
  if (count > FCount) {
    beginInsertRows({}, RowIndex(FCount), RowIndex(count - 1));
    FCount = count;
    endInsertRows();
  }
}

int TMatchingModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : RowIndex(FCount);
}

QString TMatchingModel::RowText(TListedLine row) const {
  const std::uint64_t line = row.Line();
  const QString text = line < TextLines() ? FView.LineText(line, 0, KRowBytes) : QString();
  return QStringLiteral("%1  %2").arg(line + 1, FNumberWidth).arg(text);
}

QVariant TMatchingModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || static_cast<std::size_t>(index.row()) >= FRows.Count()) return {};
  const TListedLine row = FRows.At(static_cast<std::size_t>(index.row()));
  const std::uint32_t kind = row.Kind();
  const bool separator = kind == TListedLine::KSeparator;
  const QPalette& palette = FView.palette();
  switch (role) {
    case Qt::DisplayRole:
      return separator ? QStringLiteral("--") : RowText(row);
    case Qt::AccessibleTextRole:
      if (separator) return QString::fromUtf8(KMatchingGapName);
      return QStringLiteral("%1, %2")
          .arg(row.Line() + 1)
          .arg(row.Line() < TextLines() ? FView.LineText(row.Line(), 0, KRowBytes) : QString());
    case Qt::BackgroundRole:
      if (row.IsEntry()) {
        const QColor hue = RuleHue(FColours, kind, palette.color(QPalette::Highlight));
        return Blend(hue, palette.color(QPalette::Base), KPhraseLineShare);
      }
      if (kind == TListedLine::KFindText) {
        return Blend(KFoundHue, palette.color(QPalette::Base), KPhraseLineShare);
      }
      return {};
    case Qt::ForegroundRole:
      if (separator || kind == TListedLine::KContext)
        return palette.color(QPalette::PlaceholderText);
      return {};
    case KLineRole:
      if (separator) return {};
      return QVariant::fromValue<quint64>(row.Line());
    default:
      return {};
  }
}

TMatchingPane::TMatchingPane(QWidget* parent)
    : QWidget(parent),
      FHeader(new QLabel(this)),
      FChoice(new QComboBox(this)),
      FInverse(new QCheckBox(QStringLiteral("&Inverse"), this)),
      FContext(new QSpinBox(this)),
      FList(new QListView(this)) {
  FHeader->setObjectName(QStringLiteral("MatchingStatus"));
  FHeader->setTextInteractionFlags(Qt::TextSelectableByMouse);
  FChoice->setObjectName(QStringLiteral("MatchingChoice"));
  FChoice->setAccessibleName(QStringLiteral("list"));
  FChoice->addItem(QString::fromUtf8(KMatchingRulesChoice));
  FChoice->addItem(QString::fromUtf8(KMatchingFindTextChoice));
  FChoice->addItem(QString::fromUtf8(KMatchingBothChoice));
  FChoice->setCurrentIndex(static_cast<int>(TMatchingChoice::Both));
  FInverse->setObjectName(QStringLiteral("MatchingInverse"));
  FContext->setObjectName(QStringLiteral("MatchingContext"));
  FContext->setRange(0, KMostContext);
  auto* contextLabel = new QLabel(QStringLiteral("&Context:"), this);
  contextLabel->setBuddy(FContext);
  FList->setObjectName(QStringLiteral("MatchingList"));
  FList->setAccessibleName(QStringLiteral("matching lines"));
  // Every row is one line of text: the list lays out millions of rows without measuring them.
  FList->setUniformItemSizes(true);
  FList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FList->setSelectionMode(QAbstractItemView::SingleSelection);
  FList->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);

  auto* header = new QHBoxLayout;
  header->setContentsMargins(4, 2, 4, 2);
  header->addWidget(FHeader, 1);
  header->addWidget(FChoice);
  header->addWidget(FInverse);
  header->addWidget(contextLabel);
  header->addWidget(FContext);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addLayout(header);
  layout->addWidget(FList, 1);
  setFocusProxy(FList);

  connect(FChoice, &QComboBox::currentIndexChanged, this, &TMatchingPane::OptionsChanged);
  connect(FInverse, &QCheckBox::toggled, this, &TMatchingPane::OptionsChanged);
  connect(FContext, &QSpinBox::valueChanged, this, [this](int context) {
    if (FModel) FModel->SetContext(static_cast<unsigned>(context));
  });
  connect(FList, &QListView::activated, this, [this](const QModelIndex& index) {
    const QVariant line = index.data(KLineRole);
    if (line.isValid()) emit LineChosen(line.toULongLong());
  });
  connect(FList->verticalScrollBar(), &QScrollBar::valueChanged, this,
          &TMatchingPane::NoteFollowing);
}

void TMatchingPane::SetModel(TMatchingModel& model) {
  FModel = &model;
  FList->setModel(&model);
  connect(FList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &TMatchingPane::NoteFollowing);
  connect(&model, &QAbstractItemModel::rowsInserted, this, &TMatchingPane::RowsAdded);
  connect(&model, &QAbstractItemModel::modelReset, this, &TMatchingPane::RowsAdded);
}

void TMatchingPane::SetHeader(const QString& text) { FHeader->setText(text); }

QString TMatchingPane::Header() const { return FHeader->text(); }

TMatchingChoice TMatchingPane::Choice() const {
  return static_cast<TMatchingChoice>(FChoice->currentIndex());
}

bool TMatchingPane::Inverse() const { return FInverse->isChecked(); }

void TMatchingPane::SetCurrentRow(std::optional<std::size_t> row) {
  if (!FModel) return;
  const QModelIndex index = row ? FModel->index(RowIndex(*row)) : QModelIndex();
  if (index == FList->currentIndex()) return;
  const bool scrolls = FList->hasAutoScroll();
  FList->setAutoScroll(false);
  FList->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
  FList->setAutoScroll(scrolls);
}

void TMatchingPane::NoteFollowing() {
  const QScrollBar* bar = FList->verticalScrollBar();
  FFollowing = bar->value() >= bar->maximum() &&
               !(FList->selectionModel() && FList->selectionModel()->hasSelection());
}

void TMatchingPane::RowsAdded() {
  if (FFollowing) FList->scrollToBottom();
}

}  // namespace quorv
