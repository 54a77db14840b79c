// Binary portable anymaps: P4 (one bit, 1 is black), P5 (8-bit grey) and P6 (8-bit RGB).
#include "imaging/monochrome.h"
#include "imaging/still_writers.h"
#include "writer_support.h"

// One sample of one bit gives P4, one sample of any other depth gives P5, anything else gives P6.
TPnmKind PxmKindFor(const TIOParamsVals& params) {
  if (params.SamplesPerPixel == 1 && params.BitsPerSample == 1) return TPnmKind::Pbm;
  if (params.SamplesPerPixel == 1) return TPnmKind::Pgm;
  return TPnmKind::Ppm;
}

// The work is done on a copy so the caller's picture is left alone, and the copy is made 24-bit so
// that every branch reads three bytes per pixel.
void WritePnm(const TBitmap& picture, TPnmKind kind, TStream& stream) {
  writer::CheckPicture(picture, 0x7FFFFFFF, "PNM");
  const int w = picture.Width(), h = picture.Height();
  TBitmap scratch;
  scratch.Assign(&picture);
  if (kind == TPnmKind::Pbm) ReduceToBlackWhite(scratch, 0);
  if (scratch.PixelFormat() != pf24bit) scratch.SetPixelFormat(pf24bit);
  writer::Bytes b;
  b.Text(kind == TPnmKind::Pbm ? "P4\n" : kind == TPnmKind::Pgm ? "P5\n" : "P6\n");
  b.Text(std::to_string(w) + " " + std::to_string(h) + "\n");
  // P4 has no maximum value line.
  if (kind != TPnmKind::Pbm) b.Text("255\n");
  std::vector<std::uint8_t> line;
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* s = scratch.ScanLine(y);
    if (kind == TPnmKind::Pbm) {
      // Each row is padded to whole bytes, and pixel x sets bit 7 - (x & 7).
      line.assign((static_cast<std::size_t>(w) + 7) / 8, 0);
      // After the reducer every pixel is black or white; the dark ones are ink.
      for (int x = 0; x < w; ++x)
        if (s[3 * x] + s[3 * x + 1] + s[3 * x + 2] < 3 * 128) line[static_cast<std::size_t>(x) >> 3] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
    } else if (kind == TPnmKind::Pgm) {
      line.resize(static_cast<std::size_t>(w));
      // The grey level is 21 % red, 71 % green and 8 % blue, so white gives 25500 / 100 = 255 and
      // pure red gives 255 * 21 / 100 = 53.
      for (int x = 0; x < w; ++x) line[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>((s[3 * x + 2] * 21 + s[3 * x + 1] * 71 + s[3 * x] * 8) / 100);
    } else {
      line.resize(static_cast<std::size_t>(w) * 3);
      for (int x = 0; x < w; ++x) {
        // Blue, green, red become red, green, blue.
        line[3 * x] = s[3 * x + 2];
        line[3 * x + 1] = s[3 * x + 1];
        line[3 * x + 2] = s[3 * x];
      }
    }
    b.Append(line.data(), line.size());
  }
  b.Flush(stream);
}
