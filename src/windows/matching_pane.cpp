/*
 * Turns listed lines into display rows and lays out the pane that shows them with its options.
 * TMatchingRows joins line numbers from the scan with text and palette from the view, fetching
 * text when a row is asked for, so its sources must outlive it. Its row layout changes in Build
 * alone, which has to run after the lines or the context change. TMatchingPane passes user choices
 * on as signals and translates a chosen row into a line number, leaving the scanning and
 * rebuilding to whoever listens.
 */
#include "windows/matching_pane.h"

#include <algorithm>
#include <utility>

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include "windows/log_view.h"
#include "windows/mark_colours.h"
#include "windows/window_messages.h"

namespace quorv {
namespace {

// Bytes of a line that its row shows.
constexpr std::uint64_t KRowBytes = 4096;
// Shared by the spin box's range and SetContext, so the two limits cannot drift apart.
constexpr int KMostContext = 5;

// Zero still takes one digit; 9 gives 1, 10 gives 2 and 1234 gives 4.
int Digits(std::uint64_t number) noexcept {
  int digits = 1;
  for (; number >= 10; number /= 10) ++digits;
  return digits;
}

}  // namespace

TMatchingRows::TMatchingRows(const TMatchingLines& lines, const TLogView& view)
    : FLines(lines), FView(view) {}

void TMatchingRows::SetColours(std::vector<std::optional<std::uint32_t>> colours) {
  FColours = std::move(colours);
}

// Takes effect at the next Build; until then the rows keep the old context.
void TMatchingRows::SetContext(unsigned context) {
  FContext = std::min<unsigned>(context, KMostContext);
}

// Relies on the view showing at least one line, as the unsigned subtraction would wrap at zero.
std::uint64_t TMatchingRows::TextLines() const noexcept { return FView.ShownLineCount() - 1; }

void TMatchingRows::Build() {
  FRows.Build(FLines, FContext, TextLines());
  FNumberWidth = Digits(TextLines());
}

std::optional<std::uint64_t> TMatchingRows::Line(std::size_t row) const {
  if (row >= FRows.Count()) return std::nullopt;
  const TListedLine listed = FRows.At(row);
  // A separator stands for a gap and has no line, so callers treat it like a row past the end and
  // must test the result.
  if (listed.Kind() == TListedLine::KSeparator) return std::nullopt;
  return listed.Line();
}

// The list may name a line beyond the view's present text, and its row is then blank.
QString TMatchingRows::LineText(std::uint64_t line) const {
  return line < TextLines() ? FView.LineText(line, 0, KRowBytes) : QString();
}

QString TMatchingRows::Text(std::size_t row) const {
  const std::optional<std::uint64_t> line = Line(row);
  if (!line) return QStringLiteral("--");
  // The line's text goes in last, so a "%1" within it is shown as it stands and not taken for a
  // placeholder.
  return QStringLiteral("%1  %2").arg(*line + 1, FNumberWidth).arg(LineText(*line));
}

QString TMatchingRows::Spoken(std::size_t row) const {
  const std::optional<std::uint64_t> line = Line(row);
  if (!line) return QString::fromUtf8(KMatchingGapName);
  return QStringLiteral("%1, %2").arg(*line + 1).arg(LineText(*line));
}

// For a watch-list entry the row's kind is itself the entry's index, which picks the hue. Mixing
// with the view's base colour keeps the tint faint in its palette; context rows and separators get
// none.
std::optional<QColor> TMatchingRows::Background(std::size_t row) const {
  if (row >= FRows.Count()) return std::nullopt;
  const TListedLine listed = FRows.At(row);
  const QPalette& palette = FView.palette();
  if (listed.IsEntry()) {
    const QColor hue = RuleHue(FColours, listed.Kind(), palette.color(QPalette::Highlight));
    return Blend(hue, palette.color(QPalette::Base), KPhraseLineShare);
  }
  if (listed.Kind() == TListedLine::KFindText) {
    return Blend(KFoundHue, palette.color(QPalette::Base), KPhraseLineShare);
  }
  return std::nullopt;
}

bool TMatchingRows::Pale(std::size_t row) const {
  if (row >= FRows.Count()) return false;
  const std::uint32_t kind = FRows.At(row).Kind();
  return kind == TListedLine::KContext || kind == TListedLine::KSeparator;
}

TMatchingPane::TMatchingPane(QWidget* parent)
    : QWidget(parent),
      FHeader(new QLabel(this)),
      FChoice(new QComboBox(this)),
      FInverse(new QCheckBox(QStringLiteral("&Inverse"), this)),
      FContext(new QSpinBox(this)),
      FList(new TMatchingList(this)) {
  FHeader->setObjectName(QStringLiteral("MatchingStatus"));
  FHeader->setTextInteractionFlags(Qt::TextSelectableByMouse);
  FChoice->setObjectName(QStringLiteral("MatchingChoice"));
  FChoice->addItem(QString::fromUtf8(KMatchingRulesChoice));
  FChoice->addItem(QString::fromUtf8(KMatchingFindTextChoice));
  FChoice->addItem(QString::fromUtf8(KMatchingBothChoice));
  // Choice casts the index straight to the enumeration, so the items must be added in the
  // enumerators' order. Setting the default before the signals are connected keeps construction
  // from announcing a change.
  FChoice->setCurrentIndex(static_cast<int>(TMatchingChoice::Both));
  auto* choiceLabel = new QLabel(QStringLiteral("&Lists:"), this);
  choiceLabel->setBuddy(FChoice);
  FInverse->setObjectName(QStringLiteral("MatchingInverse"));
  FContext->setObjectName(QStringLiteral("MatchingContext"));
  FContext->setRange(0, KMostContext);
  auto* contextLabel = new QLabel(QStringLiteral("&Context:"), this);
  contextLabel->setBuddy(FContext);
  FList->setObjectName(QStringLiteral("MatchingList"));
  FList->setAccessibleName(QStringLiteral("matching lines"));

  auto* header = new QHBoxLayout;
  header->setContentsMargins(4, 2, 4, 2);
  header->addWidget(FHeader, 1);
  header->addWidget(choiceLabel);
  header->addWidget(FChoice);
  header->addWidget(FInverse);
  header->addWidget(contextLabel);
  header->addWidget(FContext);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addLayout(header);
  layout->addWidget(FList, 1);
  // Focus given to the pane goes to the list, so its keys work at once.
  setFocusProxy(FList);

  connect(FChoice, &QComboBox::currentIndexChanged, this, &TMatchingPane::OptionsChanged);
  connect(FInverse, &QCheckBox::toggled, this, &TMatchingPane::OptionsChanged);
  connect(FContext, &QSpinBox::valueChanged, this, [this](int context) {
    if (FRows == nullptr) return;
    // The context is stored before the signal, because the listener builds the rows from it.
    FRows->SetContext(static_cast<unsigned>(context));
    emit ContextChanged();
  });
  connect(FList, &TMatchingList::RowChosen, this, [this](quint64 row) {
    if (FRows == nullptr) return;
    // Choosing a separator does nothing, since it has no line to go to.
    if (const std::optional<std::uint64_t> line = FRows->Line(row)) emit LineChosen(*line);
  });
}

void TMatchingPane::SetRows(TMatchingRows& rows) {
  FRows = &rows;
  // The list reads the row count at once, so the rows must be usable by now.
  FList->SetRows(rows);
}

void TMatchingPane::SetHeader(const QString& text) { FHeader->setText(text); }

QString TMatchingPane::Header() const { return FHeader->text(); }

TMatchingChoice TMatchingPane::Choice() const {
  return static_cast<TMatchingChoice>(FChoice->currentIndex());
}

bool TMatchingPane::Inverse() const { return FInverse->isChecked(); }

}  // namespace quorv
