/*
 * Turns the fields of a form into a watch-list entry and judges it again as its texts and pattern
 * options change. The constructor fills the fields from the given entry, connects them and runs
 * Check once. Check reads the fields back through Entry, asks two helpers for a reason to refuse
 * the result, and sets the messages, the OK button, the options and the preview from their
 * answers. The entry first shown is kept because Entry compares the text fields with it.
 */
#include "windows/rule_dialog.h"

#include <algorithm>
#include <utility>

#include <QColorDialog>
#include <QPixmap>
#include <QPushButton>

#include "layout/display_text.h"
#include "settings/ascii_text.h"
#include "ui_rule_dialog.h"
#include "watch/rule_pattern.h"
#include "windows/window_messages.h"

namespace quorv {
namespace {

// The explicit length 3 keeps the NUL in the set; a view made from the bare literal would end
// before it.
bool HasLineEnd(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// Why `entry`, taken among rules named `taken`, could not be written and read back as it is.
QString EntryProblem(const TWatchRule& entry, const std::vector<std::string>& taken) {
  if (HasLineEnd(entry.Name) || HasLineEnd(entry.Match) || HasLineEnd(entry.Command)) {
    return QString::fromUtf8(KRuleLineEndMessage);
  }
  if (entry.IsPhrase()) {
    const std::string& text = entry.Match;
    if (text.empty()) return QString::fromUtf8(KPhraseNeedsTextMessage);
    // The text is not empty here, so front and back are valid. "[disk]" is refused, while "[disk]
    // full" passes because its last character is no bracket.
    if (text.front() == ';' || (text.front() == '[' && text.back() == ']')) {
      return QString::fromUtf8(KPhraseReadsOtherwiseMessage);
    }
    return {};
  }
  // Only named rules get this far. "Disk" and "DISK" count as the same name.
  const bool isTaken = std::any_of(taken.begin(), taken.end(), [&entry](const std::string& name) {
    return EqualIgnoringAsciiCase(name, entry.Name);
  });
  if (isTaken) return QString::fromUtf8(KRuleNameTakenMessage).arg(DecodeForDisplay(entry.Name));
  return {};
}

QString PatternProblem(const TWatchRule& entry) {
  const std::optional<TPatternError> error = CheckRulePattern(entry);
  if (!error) return {};
  // Position counts bytes, but the user counts characters, so the part before the error is decoded
  // and measured. With a two-byte letter before the fault, Position 2 decodes to one character and
  // the message says 2. Position must not exceed the pattern's length, or substr throws.
  const auto character =
      DecodeForDisplay(std::string_view(entry.Match).substr(0, error->Position)).size() + 1;
  return QString::fromUtf8(KPatternErrorMessage)
      .arg(DecodeForDisplay(error->Message))
      .arg(character);
}

void ShowProblem(QLabel& label, const QString& problem) {
  label.setText(problem);
  label.setVisible(!problem.isEmpty());
}

}  // namespace

TRuleDialog::TRuleDialog(QWidget* parent, const TWatchRule& entry,
                         std::vector<std::string> takenNames, std::vector<std::string> linesInSight)
    : QDialog(parent),
      ui(std::make_unique<Ui::RuleDialog>()),
      FShown(entry),
      FTaken(std::move(takenNames)),
      FLines(std::move(linesInSight)) {
  ui->setupUi(this);
  ui->RuleName->setText(DecodeForDisplay(entry.Name));
  ui->RuleMatch->setText(DecodeForDisplay(entry.Match));
  ui->RuleRegex->setChecked(entry.Regex);
  ui->RuleMatchCase->setChecked(entry.MatchCase);
  // The combo box's items must stand in the order of TAlertKind's values, because Entry casts the
  // index straight back.
  ui->RuleAlert->setCurrentIndex(static_cast<int>(entry.Alert));
  ui->RuleSound->setChecked(entry.Sound);
  ui->RuleCommand->setText(DecodeForDisplay(entry.Command));
  ui->RuleRollup->setValue(static_cast<int>(entry.Rollup));
  ui->RuleQuiet->setValue(static_cast<int>(entry.Quiet));
  SetColour(entry.Colour);
  // Connected after the fields are filled, so that Check does not run on a half-filled form; the
  // call further down sets the first state.
  for (QLineEdit* field : {ui->RuleName, ui->RuleMatch, ui->RuleCommand}) {
    connect(field, &QLineEdit::textChanged, this, &TRuleDialog::Check);
  }
  for (QCheckBox* box : {ui->RuleRegex, ui->RuleMatchCase}) {
    connect(box, &QCheckBox::toggled, this, &TRuleDialog::Check);
  }
  connect(ui->RuleColour, &QPushButton::clicked, this, &TRuleDialog::ChooseColour);
  connect(ui->RuleNoColour, &QPushButton::clicked, this, [this] { SetColour(std::nullopt); });
  connect(ui->RuleButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(ui->RuleButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  Check();
  ui->RuleName->setFocus();
}

TRuleDialog::~TRuleDialog() = default;

// Compares what is displayed, not whether the field was touched, so an edit that is typed and then
// undone also gives the original bytes back.
std::string TRuleDialog::TextOf(const QLineEdit& field, const std::string& shown) const {
  if (field.text() == DecodeForDisplay(shown)) return shown;
  return field.text().toUtf8().toStdString();
}

TWatchRule TRuleDialog::Entry() const {
  TWatchRule entry;
  entry.Name = TrimBlanks(TextOf(*ui->RuleName, FShown.Name));
  entry.Match = TextOf(*ui->RuleMatch, FShown.Match);
  // Leaves the options at their defaults whatever the disabled widgets hold. The widgets keep
  // their values, so typing a name again brings the chosen options back.
  if (entry.IsPhrase()) return entry;
  entry.Regex = ui->RuleRegex->isChecked();
  entry.MatchCase = ui->RuleMatchCase->isChecked();
  entry.Colour = FColour;
  entry.Alert = static_cast<TAlertKind>(ui->RuleAlert->currentIndex());
  entry.Sound = ui->RuleSound->isChecked();
  entry.Command = TextOf(*ui->RuleCommand, FShown.Command);
  entry.Rollup = static_cast<std::uint32_t>(ui->RuleRollup->value());
  entry.Quiet = static_cast<std::uint32_t>(ui->RuleQuiet->value());
  return entry;
}

// Does not run Check, as neither the reasons for refusal nor the preview's matches are drawn from
// the colour here.
void TRuleDialog::SetColour(std::optional<std::uint32_t> colour) {
  FColour = colour;
  if (!colour) {
    ui->RuleColour->setIcon({});
    ui->RuleColour->setText(QString::fromUtf8(KNoColourMessage));
    return;
  }
  const QColor shown = QColor::fromRgb(*colour);
  QPixmap swatch(ui->RuleColour->iconSize());
  swatch.fill(shown);
  ui->RuleColour->setIcon(swatch);
  ui->RuleColour->setText(shown.name());
}

void TRuleDialog::ChooseColour() {
  const QColor initial = FColour ? QColor::fromRgb(*FColour) : palette().color(QPalette::Highlight);
  const QColor chosen = QColorDialog::getColor(initial, this, ui->colourLabel->text().remove('&'));
  // A cancelled dialog gives an invalid colour and changes nothing. The mask drops the alpha byte
  // that rgb() sets: 0xFFFF8000 is stored as 0xFF8000.
  if (chosen.isValid()) SetColour(chosen.rgb() & 0xFFFFFFU);
}

void TRuleDialog::Check() {
  const TWatchRule entry = Entry();
  const QString entryProblem = EntryProblem(entry, FTaken);
  const QString patternProblem = PatternProblem(entry);
  ShowProblem(*ui->NameProblem, entryProblem);
  ShowProblem(*ui->PatternProblem, patternProblem);
  ui->RuleButtons->button(QDialogButtonBox::Ok)
      ->setEnabled(entryProblem.isEmpty() && patternProblem.isEmpty());
  const bool rule = !entry.IsPhrase();
  for (QWidget* option : std::initializer_list<QWidget*>{
           ui->RuleRegex, ui->RuleMatchCase, ui->RuleColour, ui->RuleNoColour, ui->RuleAlert,
           ui->RuleSound, ui->RuleCommand, ui->RuleRollup, ui->RuleQuiet}) {
    option->setEnabled(rule);
  }
  // The preview depends on the pattern alone, so a taken name disables OK but still shows the
  // matching lines.
  if (patternProblem.isEmpty()) {
    ShowPreview(entry);
  } else {
    ui->RulePreview->clear();
    ui->PreviewCount->clear();
  }
}

void TRuleDialog::ShowPreview(const TWatchRule& entry) {
  // Compiled once for all the lines. Matching runs on the lines' own bytes and may hit anywhere in
  // a line; only the matches are decoded.
  const RE2 pattern(entry.Match, RulePatternOptions(entry));
  QStringList matching;
  for (const std::string& line : FLines) {
    if (RE2::PartialMatch(line, pattern)) matching.append(DecodeForDisplay(line));
  }
  ui->RulePreview->clear();
  ui->RulePreview->addItems(matching);
  ui->PreviewCount->setText(
      QString::fromUtf8(KLinesInSightMessage).arg(matching.size()).arg(FLines.size()));
}

}  // namespace quorv
