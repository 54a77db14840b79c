#include "picture_orientation.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// A quarter turn reads each source row down a destination column; squares of this many pixels keep
// the rows being read and written in the cache together.
constexpr int Tile = 32;

bool CopyMatrix(const std::uint8_t* data, std::size_t size, std::int32_t matrix[9]) {
  if (!data || size < sizeof(std::int32_t) * 9) return false;
  std::memcpy(matrix, data, sizeof(std::int32_t) * 9);
  return true;
}

}  // namespace

bool DisplayMatrixOf(const AVStream* stream, std::int32_t matrix[9]) {
  std::size_t size = 0;
  const std::uint8_t* data = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
  return CopyMatrix(data, size, matrix);
}

bool DisplayMatrixOf(const AVFrame* picture, std::int32_t matrix[9]) {
  const AVFrameSideData* side = av_frame_get_side_data(picture, AV_FRAME_DATA_DISPLAYMATRIX);
  return side && CopyMatrix(side->data, side->size, matrix);
}

PictureOrientation OrientationOfMatrix(const std::int32_t matrix[9]) {
  // The matrix maps a source pixel (x, y), y counted downwards, to (a x + c y, b x + d y) on the
  // screen, shifted into place.
  const double a = matrix[0], b = matrix[1], c = matrix[3], d = matrix[4];
  // FFmpeg's own turning rounds the matrix's angle to whole degrees and turns by quarters only
  // where that lands on one exactly, so a turn counts within half a degree of a quarter. A mirror
  // does not move the angle off its quarter; the signs below tell it.
  const double angle = av_display_rotation_get(matrix);
  if (std::isnan(angle)) return {};
  const double degrees = std::round(angle);
  if (std::fmod(degrees, 90) != 0) return {};
  PictureOrientation o;
  if (std::fmod(degrees, 180) == 0) {
    o.mirrorX = a < 0;
    o.mirrorY = d < 0;
  } else {
    // The source's rows become the screen's columns: x' = c y, y' = b x.
    o.swapAxes = true;
    o.mirrorX = c < 0;
    o.mirrorY = b < 0;
  }
  return o;
}

bool PictureTurner::Turn(const PictureOrientation& o, const PictureBuffer& source, std::string& error) {
  const std::uint8_t* const pixels = source.Pixels();
  const int w = source.Width(), h = source.Height();
  const std::int64_t stride = source.Stride();
  const int outWidth = o.swapAxes ? h : w, outHeight = o.swapAxes ? w : h;
  const std::int64_t outStride = AlignedRow(std::int64_t(outWidth) * 3);
  if (!picture_.Shape(outWidth, outHeight, outStride, std::size_t(outStride * outHeight), error)) return false;
  std::uint8_t* const base = picture_.Data();

  if (!o.swapAxes) {
    for (int y = 0; y < h; ++y) {
      const std::uint8_t* in = pixels + std::int64_t(o.mirrorY ? h - 1 - y : y) * stride;
      std::uint8_t* out = base + std::int64_t(y) * outStride;
      if (!o.mirrorX) {
        std::memcpy(out, in, std::size_t(w) * 3);
        continue;
      }
      for (int x = 0; x < w; ++x, out += 3) {
        const std::uint8_t* p = in + std::int64_t(w - 1 - x) * 3;
        out[0] = p[0];
        out[1] = p[1];
        out[2] = p[2];
      }
    }
    return true;
  }

  // Destination row Y is source column (mirrorY ? w-1-Y : Y), read from the top source row down,
  // or from the bottom one up when mirrored.
  const std::int64_t first = o.mirrorX ? std::int64_t(h - 1) * stride : 0;
  const std::int64_t step = o.mirrorX ? -stride : stride;
  for (int y0 = 0; y0 < outHeight; y0 += Tile) {
    const int y1 = std::min(y0 + Tile, outHeight);
    for (int x0 = 0; x0 < outWidth; x0 += Tile) {
      const int x1 = std::min(x0 + Tile, outWidth);
      for (int y = y0; y < y1; ++y) {
        const std::int64_t column = std::int64_t(o.mirrorY ? w - 1 - y : y) * 3;
        std::uint8_t* out = base + std::int64_t(y) * outStride + std::int64_t(x0) * 3;
        for (int x = x0; x < x1; ++x, out += 3) {
          const std::uint8_t* p = pixels + first + std::int64_t(x) * step + column;
          out[0] = p[0];
          out[1] = p[1];
          out[2] = p[2];
        }
      }
    }
  }
  return true;
}
