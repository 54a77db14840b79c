/*
 * Moves the next sample time on by the output interval and brings the video to the frame at that
 * time, by the window's seek or by decoding forward; Step joins both for the frame loop.
 */
#include "engine/conversion_sampling.h"

#include <exception>

#include "engine/conversion_host.h"
#include "engine/conversion_names.h"
#include "engine/conversion_video.h"
#include "engine/video_range.h"

TSampleClock::TSampleClock(TVideoRange& state, TConversionVideo& video, TConversionHost& host, double rate)
    : state_(state), video_(video), host_(host), rate_(rate) {}

std::int64_t TSampleClock::FrameTime() const {
  const std::int64_t pts = video_.CurrentFramePts();
  // A stamp of 0, or the -1 of an empty decode, falls back to the decoded-frame count kept in
  // PlayPos.
  return pts > 0 ? pts : state_.PlayPos;
}

void TSampleClock::Advance() { state_.PositionState.CurrentPos += OutputIntervalFor(rate_); }

void TSampleClock::MoveToSample() {
  const std::int64_t& current = state_.PositionState.CurrentPos;
  if (rate_ <= 0.3) {
    video_.SeekVideoTo(current);
    return;
  }
  video_.DecodeNextFrame();
  if (!video_.FrameDecoded()) return;
  state_.PlayPos += state_.FrameDuration;
  std::int64_t frameTime = FrameTime();
  // Say CurrentPos is 1,500,000 and stamps run 40,000 apart from 1,000,000: thirteen more decodes
  // reach 1,520,000.
  while (current > frameTime) {
    if (host_.Cancelled() || !video_.FrameDecoded()) break;
    host_.PumpFor(1);
    video_.DecodeNextFrame();
    state_.PlayPos += state_.FrameDuration;
    frameTime = FrameTime();
  }
}

bool TSampleClock::Step() {
  try {
    Advance();
    if (FrameTime() > state_.RangeEnd) return false;
    if (state_.PositionState.CurrentPos > state_.RangeEnd) return false;
    MoveToSample();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}
