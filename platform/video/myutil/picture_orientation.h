#pragma once
// The turn and mirror a video stream's display matrix asks for, applied to 24-bit pictures, so that
// a phone's portrait clip, stored on its side, comes out upright as players show it.
#include <cstdint>
#include <string>
#include "ffmpeg.h"
#include "picture_buffer.h"

// A quarter-turn multiple with an optional mirror, as the axis swap and the two mirrors that make
// it. The destination pixel (X, Y) of a picture w x h takes the source pixel
//   without swap: (mirrorX ? w-1-X : X, mirrorY ? h-1-Y : Y),
//   with swap:    (mirrorY ? w-1-Y : Y, mirrorX ? h-1-X : X), the upright picture being h x w.
struct PictureOrientation {
  bool swapAxes = false;
  bool mirrorX = false;
  bool mirrorY = false;

  bool Upright() const { return !swapAxes && !mirrorX && !mirrorY; }
};

// What the stream's display matrix asks for. A stream without one, or one whose turn is not within
// a degree of a quarter-turn multiple (FFmpeg's own tolerance), is shown as stored.
PictureOrientation OrientationOf(const AVStream* stream);
// The same for a display matrix itself (9 numbers, 16.16 and 2.30 fixed point, as FFmpeg has it).
PictureOrientation OrientationOfMatrix(const std::int32_t matrix[9]);

// Turns converted pictures upright into a buffer of its own.
class PictureTurner {
public:
  PictureTurner() = default;
  PictureTurner(const PictureTurner&) = delete;
  PictureTurner& operator=(const PictureTurner&) = delete;

  // Writes the source picture as the orientation asks into Picture(); false with the reason in
  // error.
  bool Turn(const PictureOrientation& orientation, const PictureBuffer& source, std::string& error);

  const PictureBuffer& Picture() const { return picture_; }

private:
  PictureBuffer picture_;
};
