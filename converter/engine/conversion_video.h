#pragma once
// Where a conversion run takes its frames: the video probe's last picture, the forward decode, the
// frame time and the main window's seek. The run asks only this, so that the tests can put a
// scripted video in place of the main window's probe; it pumps messages through its host.
#include <cstdint>
#include <string>

class TBitmap;

class TConversionVideo {
public:
  virtual ~TConversionVideo() = default;
  // The last picture the probe delivered (24 bits, the video's size).
  virtual const TBitmap& LastDecodedFrame() = 0;
  // Decodes the next picture; the result is FrameDecoded().
  virtual void DecodeNextFrame() = 0;
  virtual bool FrameDecoded() const = 0;
  // Why the last decode delivered nothing (the decoder's refusal, the end of the stream).
  virtual std::string LastError() const = 0;
  // µs from the stream's start; -1 after a decode that delivered nothing.
  virtual std::int64_t CurrentFramePts() const = 0;
  // The main window's seek: to the key frame before the target, then forward to the target, with
  // the frame reached shown. False when the user gave it up with Escape.
  virtual bool SeekVideoTo(std::int64_t target) = 0;
};
