#pragma once

#include <optional>
#include <string>

#include <QObject>

#include "layout/display_text.h"
#include "settings/ini_path.h"
#include "windows/message_boxes.h"

class QMenu;
class QWidget;

namespace quorv {

class TLogView;

// Option > Encoding: one checkable item for each encoding offered here, the view's encoding
// chosen by it, and the choice kept in section "view" of the settings file. The menu is made
// a submenu of `option`, named MenuEncoding; the settings location is read at each use, so it
// may be chosen after this is built. Every reference must outlive this.
class TEncodingMenu final : public QObject {
  Q_OBJECT

public:
  TEncodingMenu(QMenu& option, TLogView& view, const TSettingsLocation& settings,
                TMessageBoxes& boxes, QWidget& window);

  // The view reads in the encoding the settings file names (Automatic for none, or a name not
  // known here), and its item is checked. Stores nothing.
  void ApplyStored();
  // The user's pick: the view reads in `choice` from now on, its item is checked and the
  // settings file remembers it (as soon as the user picks, and not at all while Automatic is
  // picked and no choice was ever stored). A failed write is reported in an error box over
  // `window`; the choice still holds until the program ends.
  void Choose(TEncodingChoice choice);

signals:
  // The view reads in another encoding by the user's pick (before it is stored).
  void Chosen();

private:
  void Check(TEncodingChoice choice);

  QMenu* FMenu;  // owned by `option`
  TLogView& FView;
  const TSettingsLocation& FSettings;
  TMessageBoxes& FBoxes;
  QWidget& FWindow;
  // The encoding name the settings file holds, as it stands; nullopt while it holds none.
  std::optional<std::string> FStored;
};

}  // namespace quorv
