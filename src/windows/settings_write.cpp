/*
 * Runs preparation and write in turn, keeping one result for both, so that a failed preparation
 * skips the write and at most one error is shown.
 */
#include "windows/settings_write.h"

#include "layout/display_text.h"

namespace quorv {

bool WriteSettings(const TSettingsLocation& settings, TMessageBoxes& boxes, QWidget* parent,
                   const std::function<TSettingsResult<void>(const std::string& path)>& write) {
  TSettingsResult<void> written = PrepareSettingsWrite(settings);
  if (written) written = write(settings.Path);
  if (!written) boxes.ShowError(parent, DecodeForDisplay(written.Error().Text));
  return written.HasValue();
}

}  // namespace quorv
