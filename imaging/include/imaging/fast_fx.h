#pragma once
// The fast effects on a 24-bit DIB. Each works in place unless said otherwise; those that read
// neighbours read the DIB's current contents, rows in storage order (bottom row first), each row
// left to right, so pixels already changed in a pass feed the later ones.
#include "imaging/fast_dib.h"

// Each channel through its own table: v + level, clamped to [0, 255]; a level of 0 leaves the
// channel alone and -255 clears it.
void FxChannelLevels(TFastDIB& dib, int redLevel, int greenLevel, int blueLevel);
// v -> 255 - v on every channel.
void FxInvert(TFastDIB& dib);
// Adds a pseudo-random d in [-amount/2, amount - amount/2 - 1] to each channel, clamped; with mono
// the three channels of a pixel share one d.
void FxNoise(TFastDIB& dib, int amount, bool mono);
// dest becomes an 8-bit DIB of source's size: index t(B) + t(G) + t(R), t(v) = (v * 22102) >> 16,
// over a grey ramp whose entries 1 to 254 hold grey i - 1 (entry 0 black, 255 white).
void FxGrayscale(const TFastDIB& source, TFastDIB& dest);
// Every channel but the last pixel's of a row: (right neighbour + 255 - v) >> 1; the last: 127.
void FxEmboss(TFastDIB& dib);
// Passes k = 1 .. amount: each channel := the mean (>> 2) of the four diagonal neighbours at
// distance k, coordinates clamped to the picture.
void FxSplitBlur(TFastDIB& dib, int amount);
// Passes k = 1 .. amount: each channel := (four diagonal neighbours at k - 10 * v) / -6, truncated
// toward zero and clamped to [0, 255].
void FxSplitSharpen(TFastDIB& dib, int amount);
