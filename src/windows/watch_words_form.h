#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <QDateTime>
#include <QMainWindow>
#include <QPoint>

#include "follower/follower.h"
#include "settings/ini_path.h"
#include "text/line_buffer.h"
#include "windows/line_list_model.h"
#include "windows/message_boxes.h"

namespace Ui {
class WatchWordsForm;
}

namespace quorv {

// Where the watch-words window first stands, until the menu places it.
inline constexpr QPoint KWatchWordsDesignPosition{910, 265};

// The watch-words window: loads the phrases of the settings file into its list, makes them the
// follower's active watch list (Set!) or clears that list (UnSet), and serves as the alert.
// Closing it only hides it; its list keeps its items between showings. It never keeps the
// program running on its own.
class TWatchWordsForm : public QMainWindow {
  Q_OBJECT

public:
  TWatchWordsForm(TFollower& follower, TMessageBoxes& boxes);
  ~TWatchWordsForm() override;

  // The phrases in the list, as loaded (the list shows them decoded).
  const TLineBuffer& Items() const noexcept { return FItems.Lines(); }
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
  // The list selects the first row that holds `phrase` (the phrase that fired), or none when
  // no row holds it; the active watch list does not change.
  void SelectPhrase(std::optional<std::string_view> phrase);

  void MenuLoadIniClick();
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

  TFollower& FFollower;
  TMessageBoxes& FBoxes;
  TLineListModel FItems;  // before `ui`, whose list view shows it
  std::unique_ptr<Ui::WatchWordsForm> ui;
  TSettingsLocation FSettings;
};

}  // namespace quorv
