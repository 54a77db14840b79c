#include "imaging/monochrome.h"

#include <memory>

#include "gif/gif_dither.h"
#include "gif/gif_image.h"
#include "gif/gif_reduce.h"

namespace {

// The image takes the bitmap as its one frame, reduced to black and white, and the bitmap takes
// the image's rendering back. The bitmap keeps its pixel format, so a 24-bit frame stays the frame
// currency of the caller; black and white survive every format.
void RoundTrip(TGIFImage& image, TBitmap& bitmap, int ditherKind) {
  const TPixelFormat format = bitmap.PixelFormat();
  image.ReductionMode = ReduceMonochrome;
  image.DitherKind = static_cast<TDitherMode>(ditherKind);
  image.AssignFrom(&bitmap);
  image.AssignInto(&bitmap);
  if (bitmap.PixelFormat() != format) bitmap.SetPixelFormat(format);
}

}  // namespace

void ReduceToBlackWhite(TBitmap& bitmap, int ditherKind) {
  auto image = std::make_unique<TGIFImage>();
  RoundTrip(*image, bitmap, ditherKind);
}

void ConvertToBlackWhiteBmp(TBitmap& bitmap, int ditherKind) {
  // The monochrome reduction reads no quantisation bits, so the image's are left as they come.
  auto image = std::make_unique<TGIFImage>();
  RoundTrip(*image, bitmap, ditherKind);
  bitmap.SetPixelFormat(pf1bit);
}
