#pragma once
// The plain time and range state of the session: the opened video, the selected stretch and the
// output frame count. No window and no Qt: the conversion run and its sample clock work on it, and
// the session (session_state.h) holds it among the rest of its state. Times are signed 64-bit
// microseconds.
#include <cstdint>

struct TPositionState {
  std::int64_t CurrentPos = 0;    // µs: the range operations' position; while converting, the next sample
  std::int64_t FrameCount = 0;    // frames of the video: FrameRate × whole seconds of VideoDuration
  std::int64_t FrameRate = 0;     // whole frames per second, at least 1 once a video is open
  std::int64_t CurrentFrame = 0;  // the frame the timeline shows as reached
};

// The opened video, the selected stretch and the output frame count.
struct TVideoRange {
  TPositionState PositionState;
  std::int64_t RangeStart = 0;     // µs, start of the selected stretch
  std::int64_t RangeEnd = 0;       // µs, end of the selected stretch
  std::int64_t VideoDuration = 0;  // µs, duration of the opened file (−1: none reported)
  std::int64_t FrameDuration = 0;  // µs, VideoDuration div FrameCount
  std::int64_t PlayPos = 0;        // µs, counted by FrameDuration per decoded frame
  std::int32_t VideoWidth = 0;
  std::int32_t VideoHeight = 0;
  double OutputAspect = 0.0;       // width ÷ height coupling the output size fields
  bool KeepAspect = false;
  double SelectionSeconds = 0.0;
  std::int32_t OutputFrameCount = 0;
};
