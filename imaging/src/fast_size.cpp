/*
 * Bilinear resize between two 24-bit DIBs whose sizes the caller has set, in 16.16 fixed point; an
 * empty side leaves dest as it is.
 */
#include "imaging/fast_size.h"

#include <algorithm>

#include "gdi/exceptions.h"

void DibResizeBilinear(const TFastDIB& source, TFastDIB& dest) {
  if (source.Bpp() != 24 || dest.Bpp() != 24) throw EInvalidGraphicOperation("Effect needs a 24-bit DIB");
  if (source.Empty() || dest.Empty()) return;
  const std::int64_t sw = source.Width(), sh = source.Height();
  const std::int64_t dw = dest.Width(), dh = dest.Height();
  // The step spans sw - 1 source columns over dw outputs: sw = 3 and dw = 2 give 65536, so outputs
  // read columns 0 and 1.
  const std::int64_t xstep = ((sw - 1) << 16) / dw;
  const std::int64_t ystep = ((sh - 1) << 16) / dh;
  for (std::int64_t j = 0; j < dh; ++j) {
    const std::int64_t sy = j * ystep;
    const std::int64_t fy = sy & 0xFFFF;
    const std::int64_t y0 = std::min(sy >> 16, sh - 1), y1 = std::min(y0 + 1, sh - 1);
    const std::uint8_t* r0 = source.Row(static_cast<int>(y0));
    const std::uint8_t* r1 = source.Row(static_cast<int>(y1));
    // The vertical weights sum to 65537, so a flat 255 gives 255 * 65537 >> 16 = 255, and the min
    // keeps sums at 255 or below.
    const std::int64_t w0 = 65536 - fy, w1 = fy + 1;
    std::uint8_t* out = dest.Row(static_cast<int>(j));
    for (std::int64_t i = 0; i < dw; ++i) {
      const std::int64_t sx = i * xstep;
      const std::int64_t fx = sx & 0xFFFF;
      const std::int64_t x0 = std::min(sx >> 16, sw - 1), x1 = std::min(x0 + 1, sw - 1);
      const std::int64_t w01 = (w0 * fx) >> 16, w00 = w0 - w01;
      const std::int64_t w11 = (w1 * fx) >> 16, w10 = w1 - w11;
      for (int c = 0; c < 3; ++c) {
        const std::int64_t sum = w00 * r0[3 * x0 + c] + w01 * r0[3 * x1 + c] + w10 * r1[3 * x0 + c] + w11 * r1[3 * x1 + c];
        out[3 * i + c] = static_cast<std::uint8_t>(std::min<std::int64_t>(255, sum >> 16));
      }
    }
  }
}
