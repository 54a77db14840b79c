// Targa: colour-mapped (1, 4 and 8 bits, one index byte per pixel, since the format has no packed
// indices) or true colour, rows bottom to top, run-length packets that never cross a row, and the
// version 2 footer.
#include "imaging/color_reduction.h"
#include "imaging/still_writers.h"
#include "writer_support.h"

namespace {

// Run-length packets of one row of `pixelBytes`-byte pixels: a run of 2..128 equal pixels is a
// repeat packet, everything else goes into raw packets of up to 128 pixels.
void PackRow(const std::uint8_t* row, int width, int pixelBytes, writer::Bytes& out) {
  const auto same = [&](int a, int b) {
    for (int k = 0; k < pixelBytes; ++k)
      if (row[a * pixelBytes + k] != row[b * pixelBytes + k]) return false;
    return true;
  };
  int x = 0;
  while (x < width) {
    int run = 1;
    while (x + run < width && run < 128 && same(x, x + run)) ++run;
    if (run >= 2) {
      out.U8(0x80 | static_cast<std::uint32_t>(run - 1));
      out.Append(row + x * pixelBytes, static_cast<std::size_t>(pixelBytes));
      x += run;
      continue;
    }
    int raw = 1;
    while (x + raw < width && raw < 128 && !(x + raw + 1 < width && same(x + raw, x + raw + 1))) ++raw;
    out.U8(static_cast<std::uint32_t>(raw - 1));
    out.Append(row + x * pixelBytes, static_cast<std::size_t>(raw * pixelBytes));
    x += raw;
  }
}

}  // namespace

void WriteTga(const TBitmap& picture, const TIOParamsVals& params, TStream& stream) {
  const int bits = RequestedBitsPerPixel(params, "TGA");
  writer::CheckPicture(picture, 0xFFFF, "TGA");
  const bool mapped = bits <= 8;
  const bool rle = params.TgaCompressed;
  const int w = picture.Width(), h = picture.Height();
  writer::Bytes b;
  TIndexedPicture indexed;
  if (mapped) indexed = ReduceColors(picture, bits);
  b.U8(0);                                  // no image id
  b.U8(mapped ? 1 : 0);                     // colour map present
  b.U8(mapped ? (rle ? 9 : 1) : (rle ? 10 : 2));
  b.U16(0);                                 // first colour map entry
  b.U16(mapped ? static_cast<std::uint32_t>(indexed.Colors.size()) : 0);
  b.U8(mapped ? 24 : 0);                    // bits per colour map entry
  b.U16(0);
  b.U16(0);                                 // origin
  b.U16(static_cast<std::uint32_t>(w));
  b.U16(static_cast<std::uint32_t>(h));
  b.U8(mapped ? 8 : 24);
  b.U8(0);                                  // bottom-left origin, no alpha bits
  if (mapped)
    for (const RGBQUAD& q : indexed.Colors) {
      b.U8(q.rgbBlue);
      b.U8(q.rgbGreen);
      b.U8(q.rgbRed);
    }
  TBitmap scratch;
  const TBitmap& rgb = mapped ? picture : writer::TrueColor(picture, scratch);
  for (int y = h - 1; y >= 0; --y) {
    const std::uint8_t* row = mapped ? indexed.Indices.data() + static_cast<std::size_t>(y) * w : rgb.ScanLine(y);
    const int pixelBytes = mapped ? 1 : 3;
    if (rle) PackRow(row, w, pixelBytes, b);
    else b.Append(row, static_cast<std::size_t>(w) * pixelBytes);
  }
  b.U32(0);  // no extension area
  b.U32(0);  // no developer directory
  b.Text("TRUEVISION-XFILE.");
  b.U8(0);
  b.Flush(stream);
}
