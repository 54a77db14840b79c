#pragma once
// How the main window writes times and ratios. A time is shown as the time of day it would be as
// a fraction of a day, so lengths of 24 hours or more wrap and a negative length shows its size.
#include <QString>

#include <cstdint>

// The whole milliseconds of the time within its day (0 .. 86,399,999), rounded halves to even.
std::int64_t MillisecondsOfDay(std::int64_t microseconds);
// "hh:mm:ss:zzz", for lengths.
QString LengthTimeText(std::int64_t microseconds);
// "hh:mm:ss", for the time fields (characters 1–2, 4–5 and 7–8 go into the three fields).
QString FieldTimeText(std::int64_t microseconds);
// The value with at most two decimals, no trailing zeros and no digit before the point below 1
// ("1.33", "2", ".5").
QString RatioText(double value);
