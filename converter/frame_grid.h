#pragma once
// The conversions between times, frames and timeline pixels. A marker's Left runs from 274 (the
// first frame) to 481 (the last frame): 207 pixels of travel scale every conversion between a
// track position and a frame. Rounding is halves to even; zero divisors give frame or time 0.
#include <cstdint>

inline constexpr int kTrackLeft = 274;      // a marker's Left at the first frame
inline constexpr int kTrackRight = 481;     // a marker's Left at the last frame
inline constexpr int kTrackTravel = 207;    // kTrackRight - kTrackLeft
inline constexpr int kTrackFillStart = 6;   // the first filled column of the track picture
inline constexpr int kTrackColumns = 219;   // the track picture's width

// Pixels per frame on the track: 207 / frameCount (0 without frames).
double TrackStep(std::int64_t frameCount);
// Round(t / 1,000,000 × frameRate).
std::int64_t FrameOfTime(std::int64_t microseconds, std::int64_t frameRate);
// Round(frame / frameRate × 1,000,000) µs.
std::int64_t TimeOfFrame(std::int64_t frame, std::int64_t frameRate);
// Round(frame × step) + 274.
int MarkerLeftOfFrame(std::int64_t frame, std::int64_t frameCount);
// Round(offset / step), offset counted in pixels from the track's start.
std::int64_t FrameOfOffset(int offset, std::int64_t frameCount);
