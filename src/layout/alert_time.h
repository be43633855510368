#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace quorv {

// `when` as the alert label shows it: the locale's short date, a blank and the time with
// seconds (the locale's long time form without its time zone); the date alone when `when` is
// exactly midnight, milliseconds aside.
[[nodiscard]] QString AlertTimeText(const QDateTime& when, const QLocale& locale);

}  // namespace quorv
