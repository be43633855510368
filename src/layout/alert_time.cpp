#include "layout/alert_time.h"

namespace quorv {
namespace {

// The locale's long time format with its time-zone fields ('t' outside quotes) removed.
QString TimeFormatWithSeconds(const QLocale& locale) {
  const QString format = locale.timeFormat(QLocale::LongFormat);
  QString kept;
  bool quoted = false;
  for (const QChar c : format) {
    if (c == QLatin1Char('\'')) quoted = !quoted;
    if (!quoted && c == QLatin1Char('t')) continue;
    kept += c;
  }
  return kept.trimmed();
}

}  // namespace

QString AlertTimeText(const QDateTime& when, const QLocale& locale) {
  const QString date = locale.toString(when.date(), QLocale::ShortFormat);
  const QTime time = when.time();
  if (time.hour() == 0 && time.minute() == 0 && time.second() == 0) return date;
  return date + QLatin1Char(' ') + locale.toString(time, TimeFormatWithSeconds(locale));
}

}  // namespace quorv
