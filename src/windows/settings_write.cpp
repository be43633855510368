#include "windows/settings_write.h"

#include "settings/settings_messages.h"
#include "windows/display_text.h"

namespace quorv {

bool WriteSettings(
    const TSettingsLocation& settings, TMessageBoxes& boxes, QWidget* parent,
    const std::function<std::optional<std::string>(const std::string& path)>& write) {
  const std::optional<std::string> error = PrepareSettingsWrite(settings)
                                               ? write(settings.Path)
                                               : MessageWith(KCannotWriteMessage, settings.Path);
  if (error) boxes.ShowError(parent, DecodeForDisplay(*error));
  return !error;
}

}  // namespace quorv
