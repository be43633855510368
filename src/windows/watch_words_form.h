#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QDateTime>
#include <QMainWindow>
#include <QPoint>

#include "follower/follower.h"
#include "settings/ini_path.h"
#include "watch/watch_rule.h"
#include "windows/message_boxes.h"
#include "windows/watch_list_model.h"

namespace Ui {
class WatchWordsForm;
}

namespace quorv {

class TRuleDialog;

// Where the watch-words window first stands, until the menu places it.
inline constexpr QPoint KWatchWordsDesignPosition{910, 265};

// The watch-words window: loads the phrases and rules of the settings file into its list, lets
// the user add, edit and remove entries (through the rule dialog) and save the list back, makes
// it the follower's active watch list (Set!) or clears that list (UnSet), and serves as the
// alert. Closing it only hides it; its list keeps its items between showings. It never keeps
// the program running on its own.
class TWatchWordsForm : public QMainWindow {
  Q_OBJECT

public:
  TWatchWordsForm(TFollower& follower, TMessageBoxes& boxes);
  ~TWatchWordsForm() override;

  // The entries in the list, phrases before rules (the list shows them decoded).
  const TWatchList& Items() const noexcept { return FItems.List(); }
  // The settings file Load reads (once its location's own file exists, else the shared
  // default), as last given by the main menu; empty until then.
  const TSettingsLocation& Settings() const noexcept { return FSettings; }
  QString Information() const;

  // Shown from the main menu: empty label, top-left corner at `topLeft`, settings renewed.
  void ShowFromMenu(QPoint topLeft, const TSettingsLocation& settings);
  // Keeps `settings` for Load, then shows the window in front.
  void ShowWithIni(const TSettingsLocation& settings);
  // A watch phrase was found: the label shows `when`, and the window comes up where it last
  // stood, in front of the others, stays on top from now on and becomes active.
  void RaiseAlert(const QDateTime& when);
  // The list selects the first row that shows `name` (a phrase's text or a rule's name: the
  // entry that fired), or none when no row shows it; the active watch list does not change.
  void SelectPhrase(std::optional<std::string_view> name);
  // Where the rule dialog takes the lines in sight from, which its preview matches, each cut
  // to the `limit` bytes it is given; by default there are none.
  using TLinesInSight = std::function<std::vector<std::string>(std::size_t limit)>;
  void SetLinesInSight(TLinesInSight lines);
  // The row of the entry shown as `name` tells the state of its last alert (a rolled-up count,
  // a silence) until the list is loaded again.
  void ShowRuleAlert(std::string_view name, const QString& text);
  // The rule dialog, while Add or Edit has it open (it is modal to this window), else null.
  TRuleDialog* RuleDialog() const noexcept { return FRuleDialog; }

  // File > Load: the list becomes the phrases and rules of the settings file (ReadWatchList);
  // the rules it skipped are told in one error box, a file that cannot be read in another.
  void MenuLoadIniClick();
  // File > Save: writes the list into the settings file (WriteSettings), once the menu has
  // given the window its settings.
  void MenuSaveIniClick();
  // Add opens the rule dialog on a new rule; Edit (also a double-click on a row) on the
  // current row; OK puts the entry in the list. Remove takes the current row out of the list
  // at once (Load brings back the file's list). None of them changes the active list.
  void ButtonAddClick();
  void ButtonEditClick();
  void ButtonRemoveClick();
  void ButtonSetClick();
  void ButtonUnSetClick();
  void ButtonCancelClick();

signals:
  // Set! or UnSet changed the follower's active watch list.
  void WatchWordsChanged();

protected:
  // Enter presses Set! (or the focused button), Esc presses UnSet; neither with Shift, Ctrl,
  // Alt or Meta held.
  void keyPressEvent(QKeyEvent* event) override;
  // Enter on a focused button goes through the same rule as on the rest of the window.
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // True when `event` is Enter or Esc, pressed (unmodified) or swallowed (modified).
  bool HandleKey(const QKeyEvent& event);
  void FormCreate();
  void ShowInFront();
  void OpenRuleDialog(std::optional<int> row);
  std::optional<int> CurrentRow() const;
  void UpdateButtons();

  TFollower& FFollower;
  TMessageBoxes& FBoxes;
  TWatchListModel FItems;  // before `ui`, whose list view shows it
  std::unique_ptr<Ui::WatchWordsForm> ui;
  TSettingsLocation FSettings;
  TLinesInSight FLinesInSight;
  TRuleDialog* FRuleDialog = nullptr;  // owned by this window while open
};

}  // namespace quorv
