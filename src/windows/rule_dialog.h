#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QDialog>

#include "watch/watch_rule.h"

class QLineEdit;

namespace Ui {
class RuleDialog;
}

namespace quorv {

// Makes or changes one entry of the watch list. Without a name the entry is a watch phrase
// (plain, case-sensitive, the window raised: the options are disabled); with one it is a rule
// with the options the fields say. As the fields change, the dialog says why the entry cannot
// be taken (under the name: a phrase without text or one that would read back as a comment or
// a section, a name another rule has, a line end in a text; under the pattern: the pattern
// library's error and the character where it lies), keeps OK disabled while there is such a
// reason, and lists the lines in sight that the entry matches.
class TRuleDialog : public QDialog {
  Q_OBJECT

public:
  // Shows `entry`; a text field left as it was shown keeps the entry's bytes (a text in
  // another encoding than UTF-8 is not rewritten), an edited one gives its UTF-8.
  // `takenNames` are the names of the list's other rules, which compare without regard to
  // ASCII letter case; `linesInSight` the lines the preview matches.
  TRuleDialog(QWidget* parent, const TWatchRule& entry, std::vector<std::string> takenNames,
              std::vector<std::string> linesInSight);
  ~TRuleDialog() override;

  // The entry as the fields say: without a name (blanks trimmed), a phrase of the pattern's
  // text with every option at its default.
  TWatchRule Entry() const;
  // The colour of the rule's marks; the Colour button sets it through the colour dialog, No
  // Colour clears it.
  void SetColour(std::optional<std::uint32_t> colour);

private:
  std::string TextOf(const QLineEdit& field, const std::string& shown) const;
  void Check();
  void ShowPreview(const TWatchRule& entry);
  void ChooseColour();

  std::unique_ptr<Ui::RuleDialog> ui;
  TWatchRule FShown;
  std::vector<std::string> FTaken;
  std::vector<std::string> FLines;
  std::optional<std::uint32_t> FColour;
};

}  // namespace quorv
