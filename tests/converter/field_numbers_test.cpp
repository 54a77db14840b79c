/*
 * Checks the field-text parsers: frame delays read from typed text, the delay presets in
 * milliseconds, and StrToIntDef's fallback to its default.
 */
#include "field_numbers.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(FieldNumbers, FrameDelaysAndPresets) {
  struct Case {
    const char* text;
    int delay;
  } cases[] = {{"50", 5}, {"0", 0}, {"7", 0}, {"5000", 500}, {"", 5}, {"abc", 5}, {"655350", 65535}, {"999999", 65535},
               {"-50", 0}, {"99999999999", 5}};
  // The delay is the text's value divided by ten and clamped to 0..65535, so "7" gives 0 and
  // "999999" gives 65535; text that cannot be read, such as "abc" or "99999999999", gives 5.
  for (const Case& c : cases) EXPECT_EQ(FrameDelayFor(c.text), c.delay) << '"' << c.text << '"';
  EXPECT_EQ(DelayPresetMilliseconds("No Time Delay"), 0);
  EXPECT_EQ(DelayPresetMilliseconds("500 Ms"), 500);
  EXPECT_EQ(DelayPresetMilliseconds("5000 Ms"), 5000);
  EXPECT_EQ(StrToIntDef(" 12", 0), 12);
  EXPECT_EQ(StrToIntDef("$1F", 0), 31);
  EXPECT_EQ(StrToIntDef("1.5", 7), 7);
  EXPECT_EQ(StrToIntDef("2147483648", 7), 7);
  EXPECT_EQ(StrToIntDef("-2147483648", 7), INT32_MIN);
}
