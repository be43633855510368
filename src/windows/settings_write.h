#pragma once

#include <functional>
#include <string>

#include "settings/ini_path.h"
#include "settings/settings_result.h"
#include "windows/message_boxes.h"

class QWidget;

namespace quorv {

// Writes into the settings file of `settings`: readies its path (PrepareSettingsWrite), then
// calls `write` with it. A failure of either is shown in one error box over `parent`, and false
// is returned.
bool WriteSettings(const TSettingsLocation& settings, TMessageBoxes& boxes, QWidget* parent,
                   const std::function<TSettingsResult<void>(const std::string& path)>& write);

}  // namespace quorv
