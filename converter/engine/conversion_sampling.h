#pragma once
// The sample times of a conversion run: the next sample time (the session's CurrentPos), its step
// by the output interval, and the way from the frame on hand to the frame at that time, over the
// video seam. The run's frame loop and the TV wall's own step share it.
#include <cstdint>

class TConversionHost;
class TConversionVideo;
struct TVideoRange;

class TSampleClock {
public:
  // state, video and host must outlive the clock. The host is asked whether the user stopped the
  // run, and keeps the windows alive between the frames decoded on the way to a sample.
  TSampleClock(TVideoRange& state, TConversionVideo& video, TConversionHost& host, double rate);

  // The time of the frame on hand: the probe's stamp when it is above 0, else PlayPos.
  std::int64_t FrameTime() const;
  // The next sample time moves on by the output interval.
  void Advance();
  // To the frame of the sample time: by seeking at slow rates, else by decoding forward (at least
  // one frame) until the frame's time reaches it, or the video or the user stops it.
  void MoveToSample();
  // The frame loop's step: Advance, then false when the frame on hand or the new sample time lies
  // past the selection's end; else MoveToSample and true. A failing video gives false too.
  bool Step();

private:
  TVideoRange& state_;
  TConversionVideo& video_;
  TConversionHost& host_;
  double rate_;
};
