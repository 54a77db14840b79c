// Windows and OS/2 bitmaps. The Windows form goes through the raster layer's own BMP writer once
// the picture has the requested depth; the OS/2 form differs only in its 12-byte header and its
// three-byte colour entries.
#include <limits>

#include "imaging/color_reduction.h"
#include "imaging/still_writers.h"
#include "writer_support.h"

namespace {

void PictureAtDepth(const TBitmap& picture, int bits, TBitmap& out) {
  if (bits == 24) {
    out.Assign(&picture);
    if (out.PixelFormat() != pf24bit) out.SetPixelFormat(pf24bit);
  } else {
    ReduceToPaletteBitmap(picture, bits, out);
  }
}

}  // namespace

void WriteBmp(const TBitmap& picture, const TIOParamsVals& params, TStream& stream) {
  const int bits = RequestedBitsPerPixel(params, "BMP");
  writer::CheckPicture(picture, std::numeric_limits<std::int32_t>::max(), "BMP");
  TBitmap out;
  PictureAtDepth(picture, bits, out);
  out.SaveToStream(stream);
}

void WriteOS2Bmp(const TBitmap& picture, const TIOParamsVals& params, TStream& stream) {
  const int bits = RequestedBitsPerPixel(params, "OS/2 BMP");
  writer::CheckPicture(picture, 0xFFFF, "OS/2 BMP");
  TBitmap out;
  PictureAtDepth(picture, bits, out);
  const std::uint32_t colors = bits <= 8 ? (1u << bits) : 0;
  const std::int64_t stride = out.Stride();
  const std::uint32_t offBits = 14 + 12 + colors * 3;
  writer::Bytes b;
  b.U16(0x4D42);
  b.U32(static_cast<std::uint32_t>(offBits + stride * out.Height()));
  b.U32(0);
  b.U32(offBits);
  b.U32(12);
  b.U16(static_cast<std::uint32_t>(out.Width()));
  b.U16(static_cast<std::uint32_t>(out.Height()));
  b.U16(1);
  b.U16(static_cast<std::uint32_t>(bits));
  const auto& table = out.ColorTable();
  for (std::uint32_t i = 0; i < colors; ++i) {
    const RGBQUAD q = i < table.size() ? table[i] : RGBQUAD{};
    b.U8(q.rgbBlue);
    b.U8(q.rgbGreen);
    b.U8(q.rgbRed);
  }
  for (int y = out.Height() - 1; y >= 0; --y) b.Append(out.ScanLine(y), static_cast<std::size_t>(stride));
  b.Flush(stream);
}
