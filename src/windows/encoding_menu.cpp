/*
 * Keeps three things in step: the view's encoding, the checked item and the name in the settings
 * file. ApplyStored carries the file's name to the view and menu, while Choose starts from a pick
 * and writes back. FStored mirrors the file and decides whether picking Automatic needs a write.
 */
#include "windows/encoding_menu.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

#include "layout/encoding_names.h"
#include "settings/view_settings.h"
#include "windows/log_view.h"
#include "windows/settings_write.h"

namespace quorv {
namespace {

QString Latin1(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

TEncodingMenu::TEncodingMenu(QMenu& option, TLogView& view, const TSettingsLocation& settings,
                             TMessageBoxes& boxes, QWidget& window)
    : FMenu(option.addMenu(QStringLiteral("&Encoding"))),
      FView(view),
      FSettings(settings),
      FBoxes(boxes),
      FWindow(window) {
  FMenu->setObjectName(QStringLiteral("MenuEncoding"));
  auto* group = new QActionGroup(FMenu);
  for (const TEncodingName& name : OfferedEncodings()) {
    QAction* action = FMenu->addAction(Latin1(name.Caption));
    action->setData(Latin1(name.Name));
    action->setCheckable(true);
    group->addAction(action);
    // The choice is captured by value, since `name` ends with each turn of the loop.
    connect(action, &QAction::triggered, this, [this, choice = name.Choice] { Choose(choice); });
  }
  Check(std::nullopt);
}

void TEncodingMenu::ApplyStored() {
  FStored = ReadEncodingName(FSettings.ReadPath());
  const TEncodingChoice choice = FStored ? ChoiceNamed(*FStored) : std::nullopt;
  FView.SetEncoding(choice);
  Check(choice);
}

void TEncodingMenu::Check(TEncodingChoice choice) {
  const QString stored = Latin1(NameOf(choice));
  // setChecked does not emit triggered, so this never leads back into Choose.
  for (QAction* action : FMenu->actions()) action->setChecked(action->data() == stored);
}

void TEncodingMenu::Choose(TEncodingChoice choice) {
  FView.SetEncoding(choice);
  emit Chosen();
  Check(choice);
  // An unknown stored name also leaves FStored set, so picking Automatic then overwrites it.
  if (!choice && !FStored) return;
  const std::string_view name = NameOf(choice);
  if (WriteSettings(FSettings, FBoxes, &FWindow,
                    [name](const std::string& path) { return WriteEncodingName(path, name); })) {
    FStored = std::string(name);
  }
}

}  // namespace quorv
