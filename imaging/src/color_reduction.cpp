/*
 * Turns a picture into palette indices of 1, 4 or 8 bits. A picture already at that depth or below
 * keeps its own table, and one with few enough colours keeps them exactly. Otherwise a 1-bit
 * request goes through the monochrome reducer and deeper ones through the palette quantiser. The
 * palette bitmap form is built from that result.
 */
#include "imaging/color_reduction.h"

#include "gdi/exceptions.h"
#include "imaging/monochrome.h"
#include "palette_quantizer.h"

namespace {

TIndexedPicture Blank(const TBitmap& picture, int bits) {
  TIndexedPicture out;
  out.Width = picture.Width();
  out.Height = picture.Height();
  out.Bits = bits;
  // Zero-filled, so every index starts at entry 0; the count is widened to size_t before
  // multiplying.
  out.Indices.assign(static_cast<std::size_t>(out.Width) * static_cast<std::size_t>(out.Height), 0);
  return out;
}

// A palette bitmap whose table fits keeps its table and indices as they are.
TIndexedPicture FromOwnPalette(const TBitmap& picture, int bits) {
  TIndexedPicture out = Blank(picture, bits);
  out.Colors = picture.ColorTable();
  for (int y = 0; y < out.Height; ++y)
    for (int x = 0; x < out.Width; ++x)
      out.Indices[static_cast<std::size_t>(y) * out.Width + x] = static_cast<std::uint8_t>(picture.GetPixelValue(x, y));
  return out;
}

// The picture's own colours when there are at most `limit` of them, in order of first appearance.
bool ExactColors(const TBitmap& picture, std::size_t limit, TIndexedPicture& out) {
  palette::TExactColors exact(limit);
  if (!exact.Add(picture, out.Indices.data())) return false;
  out.Colors = exact.Colors();
  return true;
}

}  // namespace

TIndexedPicture ReduceColors(const TBitmap& picture, int bits) {
  if (bits != 1 && bits != 4 && bits != 8) throw EInvalidGraphicOperation("Palette bit depth not supported");
  if (picture.BitsPerPixel() <= bits) return FromOwnPalette(picture, bits);
  TBitmap trueColor;
  const TBitmap* src = &picture;
  if (picture.PixelFormat() != pf24bit) {
    trueColor.Assign(&picture);
    trueColor.SetPixelFormat(pf24bit);
    src = &trueColor;
  }
  TIndexedPicture out = Blank(picture, bits);
  // The entry count of the depth: 2, 16 or 256.
  const std::size_t limit = std::size_t(1) << bits;
  if (ExactColors(*src, limit, out)) return out;
  out.Colors.clear();
  if (bits == 1) {
    TBitmap mono;
    mono.Assign(src);
    ReduceToBlackWhite(mono, 0);
    // A reducer result of 1 bit per pixel is taken with its own table; otherwise the
    // black-and-white picture is widened again and its colours counted, and more than two raises.
    if (mono.BitsPerPixel() <= 1) return FromOwnPalette(mono, 1);
    mono.SetPixelFormat(pf24bit);
    if (!ExactColors(mono, limit, out)) throw EInvalidGraphicOperation("Monochrome reduction failed");
    return out;
  }
  out.Colors = palette::TQuantizer(static_cast<int>(limit)).QuantizeAndRemap(*src, out.Indices.data());
  return out;
}

void ReduceToPaletteBitmap(const TBitmap& picture, int bits, TBitmap& out) {
  const TIndexedPicture reduced = ReduceColors(picture, bits);
  const TPixelFormat format = bits == 1 ? pf1bit : bits == 4 ? pf4bit : pf8bit;
  TBitmap result(reduced.Width, reduced.Height, format);
  result.SetColorTable(reduced.Colors);
  for (int y = 0; y < reduced.Height; ++y)
    for (int x = 0; x < reduced.Width; ++x) result.SetPixelValue(x, y, reduced.At(x, y));
  // The result is complete before out changes, so out may be the same bitmap as picture.
  out.Assign(&result);
}
