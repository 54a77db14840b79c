/*
 * Reads whole numbers from the dialog's fields as the forms do, and turns the delay field and
 * preset texts into the numbers the run takes.
 */
#include "field_numbers.h"

#include <algorithm>
#include <limits>

std::int32_t StrToIntDef(const std::string& text, std::int32_t defaultValue) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  bool hex = false;
  if (i < text.size() && text[i] == '$') {
    hex = true;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  if (i >= text.size()) return defaultValue;
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return defaultValue;
    value = value * (hex ? 16 : 10) + digit;
    // Checked after each digit, so the 64-bit sum never overflows however long the text.
    if (value > (std::int64_t{1} << 32)) return defaultValue;
  }
  if (negative) value = -value;
  // Hex of up to eight digits wraps into the sign: "$FFFFFFFF" gives -1.
  if (hex && !negative && value <= 0xFFFFFFFFll) return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
    return defaultValue;
  return static_cast<std::int32_t>(value);
}

int FrameDelayFor(const std::string& delayText) {
  // "250" gives 25 hundredths; an unreadable field gives 50, so 5.
  const std::int32_t hundredths = StrToIntDef(delayText, 50) / 10;
  return std::clamp<std::int32_t>(hundredths, 0, 65535);
}

int DelayPresetMilliseconds(const std::string& presetText) {
  // With no blank the whole text is read: "500 ms" and "500" both give 500.
  return StrToIntDef(presetText.substr(0, presetText.find(' ')), 0);
}
