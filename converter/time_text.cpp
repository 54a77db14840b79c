/*
 * Formats microsecond lengths as day-wrapped clock text, with both time formats built on
 * MillisecondsOfDay, and writes doubles as short decimal ratios.
 */
#include "time_text.h"

#include <cmath>
#include <cstdlib>

#include "gdi/types.h"

namespace {
constexpr std::int64_t kMillisecondsPerDay = 86400000;

QString TwoDigits(std::int64_t v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }
}  // namespace

std::int64_t MillisecondsOfDay(std::int64_t microseconds) {
  // The day fraction's sign is dropped, as the time of day of a negative date-time is shown.
  const std::int64_t ms = RoundHalfEven(std::fabs(static_cast<double>(microseconds)) / 1000.0);
  return ms % kMillisecondsPerDay;
}

QString LengthTimeText(std::int64_t microseconds) {
  const std::int64_t ms = MillisecondsOfDay(microseconds);
  return QStringLiteral("%1:%2:%3:%4")
      .arg(TwoDigits(ms / 3600000), TwoDigits(ms / 60000 % 60), TwoDigits(ms / 1000 % 60))
      .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

QString FieldTimeText(std::int64_t microseconds) {
  const std::int64_t ms = MillisecondsOfDay(microseconds);
  return QStringLiteral("%1:%2:%3").arg(TwoDigits(ms / 3600000), TwoDigits(ms / 60000 % 60), TwoDigits(ms / 1000 % 60));
}

QString RatioText(double value) {
  if (!std::isfinite(value)) return QString();
  // The format rounds its last digit half away from zero.
  const double hundredths = std::round(std::fabs(value) * 100.0);
  const std::int64_t whole = static_cast<std::int64_t>(hundredths) / 100;
  std::int64_t fraction = static_cast<std::int64_t>(hundredths) % 100;
  // A value that rounds to zero, such as -0.004, gets no sign and is written "0".
  QString text = value < 0 && hundredths != 0 ? QStringLiteral("-") : QString();
  if (whole != 0) text += QString::number(whole);
  if (fraction != 0) {
    // Padding keeps 0.05 as ".05", so only a second digit of zero is chopped.
    QString digits = TwoDigits(fraction);
    if (digits.endsWith(QLatin1Char('0'))) digits.chop(1);
    text += QLatin1Char('.') + digits;
  }
  if (whole == 0 && fraction == 0) text += QLatin1Char('0');
  return text;
}
