#include "session_state.h"

#include "gdi/bitmap.h"

TPositionState PositionState;
std::int64_t RangeStart = 0;
std::int64_t RangeEnd = 0;
std::int64_t VideoDuration = 0;
std::int64_t FrameDuration = 0;
std::int64_t PlayPos = 0;
std::int32_t VideoWidth = 0;
std::int32_t VideoHeight = 0;
double OutputAspect = 0.0;
bool KeepAspect = false;
double SelectionSeconds = 0.0;
std::int32_t OutputFrameCount = 0;
bool Stopped = true;
bool UpdatingEdits = false;
bool EscapeHeld = false;
std::string AppFolder;
std::unique_ptr<TBitmap> TimelineBitmap;
ui::HHOOK MouseHook = 0;

void ResetSessionState() {
  PositionState = TPositionState{};
  RangeStart = RangeEnd = VideoDuration = FrameDuration = PlayPos = 0;
  VideoWidth = VideoHeight = 0;
  OutputAspect = 0.0;
  KeepAspect = false;
  SelectionSeconds = 0.0;
  OutputFrameCount = 0;
  Stopped = true;
  UpdatingEdits = false;
  EscapeHeld = false;
  AppFolder.clear();
  TimelineBitmap.reset();
  MouseHook = 0;
}
