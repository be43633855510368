#pragma once

#include <functional>
#include <optional>
#include <string>

#include "settings/ini_path.h"
#include "windows/message_boxes.h"

class QWidget;

namespace quorv {

// Writes into the settings file of `settings`: readies its path (PrepareSettingsWrite), then
// calls `write` with it, which returns the message of its failure or nullopt. A failure of
// either is shown in one error box over `parent`, and false is returned.
bool WriteSettings(const TSettingsLocation& settings, TMessageBoxes& boxes, QWidget* parent,
                   const std::function<std::optional<std::string>(const std::string& path)>& write);

}  // namespace quorv
