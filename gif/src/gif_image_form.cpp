// The image as form data: what a form stores for a picture that holds a GIF image.
#include "gif/gif_image.h"

void TGIFImage::WriteFormData(TStream& stream) {
  if constexpr (CleanUpBeforeFormWrite) CleanUpFrames(CleanupAll, ReduceNone, DitherKind, QuantizeBits);
  // The graphic base's form data is the graphic's own stream.
  SaveToStream(stream);
}
