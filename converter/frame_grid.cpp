/*
 * Converts between microsecond times, frame numbers and marker Left positions on the timeline
 * track, using a step of 207 pixels divided by the frame count; every result is rounded halves to
 * even, and a zero frame count or rate gives 0.
 */
#include "frame_grid.h"

#include <algorithm>
#include <limits>

#include "gdi/types.h"

double TrackStep(std::int64_t frameCount) {
  return frameCount == 0 ? 0.0 : static_cast<double>(kTrackTravel) / static_cast<double>(frameCount);
}

std::int64_t FrameOfTime(std::int64_t microseconds, std::int64_t frameRate) {
  return RoundHalfEven(static_cast<double>(microseconds) / 1000000.0 * static_cast<double>(frameRate));
}

std::int64_t TimeOfFrame(std::int64_t frame, std::int64_t frameRate) {
  if (frameRate == 0) return 0;
  return RoundHalfEven(static_cast<double>(frame) / static_cast<double>(frameRate) * 1000000.0);
}

int MarkerLeftOfFrame(std::int64_t frame, std::int64_t frameCount) {
  // Frames far outside the video would overflow a widget coordinate; the markers never stand there.
  const std::int64_t offset = RoundHalfEven(static_cast<double>(frame) * TrackStep(frameCount));
  // With 414 frames the step is 0.5: frame 5 gives Round(2.5) = 2 and Left 276, while frame 7
  // gives Round(3.5) = 4 and Left 278.
  return static_cast<int>(std::clamp<std::int64_t>(offset, -100000, 100000)) + kTrackLeft;
}

std::int64_t FrameOfOffset(int offset, std::int64_t frameCount) {
  const double step = TrackStep(frameCount);
  if (step == 0.0) return 0;
  return RoundHalfEven(static_cast<double>(offset) / step);
}
