#pragma once
// The numbers the settings dialog reads from its text fields: whole-number text as the forms read
// it, the delay field and the delay presets.
#include <cstdint>
#include <string>

// Whole-number text as the forms read it: optional blanks, an optional sign and decimal digits (or
// "$" and hex digits) within the 32-bit range; anything else gives the default.
std::int32_t StrToIntDef(const std::string& text, std::int32_t defaultValue);
// The delay field's milliseconds as the GIF's hundredths: StrToIntDef(text, 50) div 10, held to
// 0..65535 (the graphic control extension's field) instead of keeping the low 16 bits.
int FrameDelayFor(const std::string& delayText);
// The delay preset's number: its text up to the first blank as a whole number, 0 when it is none.
int DelayPresetMilliseconds(const std::string& presetText);
