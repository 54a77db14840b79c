#pragma once
// The converter's session: the opened video, the playback, the chosen range and output. One of
// each, touched only on the user-interface thread; every part of the converter reads and writes
// them directly. Times are signed 64-bit microseconds.
#include <cstdint>
#include <memory>
#include <string>

#include "ui/application.h"

class TBitmap;

struct TPositionState {
  std::int64_t CurrentPos = 0;    // µs: the range operations' position; while converting, the next sample
  std::int64_t FrameCount = 0;    // frames of the video: FrameRate × whole seconds of VideoDuration
  std::int64_t FrameRate = 0;     // whole frames per second, at least 1 once a video is open
  std::int64_t CurrentFrame = 0;  // the frame the timeline shows as reached
};

extern TPositionState PositionState;

extern std::int64_t RangeStart;     // µs, start of the selected stretch
extern std::int64_t RangeEnd;       // µs, end of the selected stretch
extern std::int64_t VideoDuration;  // µs, duration of the opened file (−1: none reported)
extern std::int64_t FrameDuration;  // µs, VideoDuration div FrameCount
extern std::int64_t PlayPos;        // µs, counted by FrameDuration per decoded frame
extern std::int32_t VideoWidth;
extern std::int32_t VideoHeight;
extern double OutputAspect;         // width ÷ height coupling the output size fields
extern bool KeepAspect;
extern double SelectionSeconds;
extern std::int32_t OutputFrameCount;
extern bool Stopped;                // no playback loop is running
extern bool UpdatingEdits;          // the program itself is writing the six time fields
extern bool EscapeHeld;             // the Escape key is down
extern std::string AppFolder;       // the program's folder, always ending in the path separator
extern std::unique_ptr<TBitmap> TimelineBitmap;  // owned: the timeline track's work bitmap
extern ui::HHOOK MouseHook;         // the hook that drags the timeline markers

// Puts every variable back to its value at program start (Stopped true, the rest zero, false or
// empty) and releases the timeline bitmap.
void ResetSessionState();
