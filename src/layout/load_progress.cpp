/*
 * Fills a translatable-free message template with progress figures, the byte sizes written as the
 * default locale formats them.
 */
#include "layout/load_progress.h"

#include <QLocale>

#include "layout/layout_messages.h"

namespace quorv {

QString LoadProgressText(const TLoadProgress& progress) {
  const QLocale locale;
  // Size 0 gives 100 instead of a division by zero; otherwise the division rounds down, so 2 of 3
  // bytes give 66.
  const int percent =
      progress.Size == 0 ? 100 : static_cast<int>(progress.Done * 100 / progress.Size);
  return QString::fromUtf8(KLoadProgressMessage)
      .arg(percent)
      .arg(locale.formattedDataSize(static_cast<qint64>(progress.Done)),
           locale.formattedDataSize(static_cast<qint64>(progress.Size)));
}

}  // namespace quorv
