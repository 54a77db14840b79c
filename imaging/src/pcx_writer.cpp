// PCX version 5 pictures, and DCX, the multipage container of PCX pages. Depths: 1 bit (one
// plane, always black and white: readers take a one-bit PCX as monochrome whatever its header
// palette says, so the picture goes through the monochrome reducer), 4 bits (four planes of one bit, the 16 colours in the header), 8 bits (one plane, the
// 256-colour table after the pixels) and 24 bits (three planes: red, green, blue).
#include "imaging/color_reduction.h"
#include "imaging/monochrome.h"
#include "imaging/still_writers.h"
#include "writer_support.h"

namespace {

// Run-length coding of one plane line: a run of 1..63 bytes, and any single byte with both top
// bits set, goes as a count byte (0xC0 | n) followed by the value.
void PackLine(const std::vector<std::uint8_t>& line, writer::Bytes& out) {
  std::size_t i = 0;
  while (i < line.size()) {
    std::size_t run = 1;
    while (i + run < line.size() && run < 63 && line[i + run] == line[i]) ++run;
    if (run > 1 || line[i] >= 0xC0) out.U8(0xC0 | static_cast<std::uint32_t>(run));
    out.U8(line[i]);
    i += run;
  }
}

void EncodePcx(const TBitmap& picture, const TIOParamsVals& params, writer::Bytes& b) {
  const int bits = RequestedBitsPerPixel(params, "PCX");
  const int planeBits = (bits == 8 || bits == 24) ? 8 : 1;
  // A line's byte count is even and has 16 bits: at a byte per pixel a width of 65535 would need
  // 65536.
  writer::CheckPicture(picture, planeBits == 8 ? 0xFFFE : 0xFFFF, 0xFFFF, "PCX");
  const int w = picture.Width(), h = picture.Height();
  const int planes = bits == 24 ? 3 : bits == 4 ? 4 : 1;
  std::size_t bytesPerLine = (static_cast<std::size_t>(w) * planeBits + 7) / 8;
  bytesPerLine += bytesPerLine & 1;  // lines are an even number of bytes
  TIndexedPicture indexed;
  if (bits == 1) {
    TBitmap mono;
    mono.Assign(&picture);
    ReduceToBlackWhite(mono, 0);
    mono.SetPixelFormat(pf24bit);
    indexed.Width = w;
    indexed.Height = h;
    indexed.Colors = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
    indexed.Indices.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y) {
      const std::uint8_t* s = mono.ScanLine(y);
      for (int x = 0; x < w; ++x)
        indexed.Indices[static_cast<std::size_t>(y) * w + x] = s[3 * x] + s[3 * x + 1] + s[3 * x + 2] >= 3 * 128 ? 1 : 0;
    }
  } else if (bits <= 8) {
    indexed = ReduceColors(picture, bits);
  }

  b.U8(10);  // manufacturer
  b.U8(5);   // version 3.0 and later
  b.U8(1);   // run-length coded
  b.U8(static_cast<std::uint32_t>(planeBits));
  b.U16(0);
  b.U16(0);
  b.U16(static_cast<std::uint32_t>(w - 1));
  b.U16(static_cast<std::uint32_t>(h - 1));
  b.U16(72);
  b.U16(72);
  for (int i = 0; i < 16; ++i) {  // header colour map: the 2 or 16 colours of the small depths
    const RGBQUAD q = (bits <= 4 && static_cast<std::size_t>(i) < indexed.Colors.size()) ? indexed.Colors[i] : RGBQUAD{};
    b.U8(q.rgbRed);
    b.U8(q.rgbGreen);
    b.U8(q.rgbBlue);
  }
  b.U8(0);
  b.U8(static_cast<std::uint32_t>(planes));
  b.U16(static_cast<std::uint32_t>(bytesPerLine));
  b.U16(1);  // colour palette
  b.U16(0);
  b.U16(0);
  for (int i = 0; i < 54; ++i) b.U8(0);

  TBitmap scratch;
  const TBitmap& rgb = bits == 24 ? writer::TrueColor(picture, scratch) : picture;
  std::vector<std::uint8_t> line(bytesPerLine);
  for (int y = 0; y < h; ++y) {
    for (int p = 0; p < planes; ++p) {
      std::fill(line.begin(), line.end(), 0);
      if (bits == 24) {
        const std::uint8_t* row = rgb.ScanLine(y);
        for (int x = 0; x < w; ++x) line[static_cast<std::size_t>(x)] = row[3 * x + (2 - p)];
      } else if (bits == 8) {
        for (int x = 0; x < w; ++x) line[static_cast<std::size_t>(x)] = indexed.At(x, y);
      } else {
        for (int x = 0; x < w; ++x)
          if ((indexed.At(x, y) >> p) & 1) line[static_cast<std::size_t>(x) >> 3] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
      }
      PackLine(line, b);
    }
  }
  if (bits == 8) {
    b.U8(0x0C);
    for (std::size_t i = 0; i < 256; ++i) {
      const RGBQUAD q = i < indexed.Colors.size() ? indexed.Colors[i] : RGBQUAD{};
      b.U8(q.rgbRed);
      b.U8(q.rgbGreen);
      b.U8(q.rgbBlue);
    }
  }
}

}  // namespace

void WritePcx(const TBitmap& picture, const TIOParamsVals& params, TStream& stream) {
  writer::Bytes b;
  EncodePcx(picture, params, b);
  b.Flush(stream);
}

void WriteDcx(const TBitmap& picture, const TIOParamsVals& params, TStream& stream) {
  writer::Bytes page;
  EncodePcx(picture, params, page);
  constexpr std::uint32_t kMagic = 987654321;
  constexpr std::uint32_t kTable = 1024;  // page offsets, the unused ones 0
  writer::Bytes b;
  b.U32(kMagic);
  b.U32(4 + kTable * 4);
  for (std::uint32_t i = 1; i < kTable; ++i) b.U32(0);
  b.Flush(stream);
  page.Flush(stream);
}
