#pragma once
// The turn and mirror a display matrix asks for, applied to 24-bit pictures, so that a phone's
// portrait clip or a photo taken on its side, stored so, comes out upright as players show it.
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

// The display matrix the stream carries, or one picture carries (a JPEG's EXIF orientation, an
// H.264 display orientation message), into matrix; false without one.
bool DisplayMatrixOf(const AVStream* stream, std::int32_t matrix[9]);
bool DisplayMatrixOf(const AVFrame* picture, std::int32_t matrix[9]);
// What a display matrix (9 numbers, 16.16 and 2.30 fixed point, as FFmpeg has it) asks for. A turn
// that is not a quarter-turn multiple once rounded to whole degrees, as FFmpeg's own turning takes
// it, leaves the picture as stored.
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
