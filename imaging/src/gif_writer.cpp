// A one-frame GIF through the codec: the picture is reduced here (exactly when it has few enough
// colours) and handed to the GIF image as a palette bitmap, which the image takes with its own
// colour table.
#include "gif/gif_image.h"
#include "imaging/color_reduction.h"
#include "imaging/still_writers.h"
#include "writer_support.h"

void WriteGif(const TBitmap& picture, const TIOParamsVals& params, TStream& stream) {
  const int requested = RequestedBitsPerPixel(params, "GIF");
  writer::CheckPicture(picture, 0xFFFF, "GIF");
  TBitmap frame;
  ReduceToPaletteBitmap(picture, requested == 24 ? 8 : requested, frame);
  TGIFImage image;
  image.AppendFrame(&frame);
  image.SaveToStream(stream);
}
