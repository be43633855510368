/*
 * Turns an executable's path into a caption: the file name QUORV.bin is cut to QUORV and becomes
 * Quorv.
 */
#include "layout/app_title.h"

#include "layout/display_text.h"
#include "platform/path_name.h"

namespace quorv {

QString ApplicationTitle(std::string_view executablePath) {
  std::string_view name = FileNameOf(executablePath);
  name = name.substr(0, name.find('.'));
  const QString text = DecodeForDisplay(name);
  if (text.isEmpty()) return text;
  return text.left(1) + text.mid(1).toLower();
}

}  // namespace quorv
