#include "gif/gif_reduce.h"

#include <algorithm>

#include "gif/gif_dib.h"
#include "gif/gif_lookups.h"
#include "gif/gif_quantizer.h"
#include "gif/gif_support.h"

namespace {

// Deletes the palette of one reduction when the reduction ends, however it ends. Deleting the stock
// palette (mode 1) leaves it as it is.
struct PaletteGuard {
  HPALETTE handle = 0;
  ~PaletteGuard() {
    if (handle) DeleteObject(handle);
  }
};

std::unique_ptr<TColorLookup> CreateLookup(TColorReduction mode, HPALETTE palette) {
  switch (mode) {
    case ReduceMonochrome: return std::make_unique<TMonochromeLookup>(palette);
    case ReduceGrayScale: return std::make_unique<TGrayScaleLookup>(palette);
    case ReduceWebSafe: return std::make_unique<TNetscapeColorLookup>(palette);
    default: return std::make_unique<TFastColorLookup>(palette);
  }
}

}  // namespace

std::unique_ptr<TBitmap> ReduceBitmapColors(const TBitmap& bitmap, TColorReduction mode, TDitherMode dither,
                                            int quantizeBits, HPALETTE palette) {
  auto result = std::make_unique<TBitmap>();
  if (mode == ReduceNone) {
    result->Assign(&bitmap);
    result->SetPixelFormat(pf24bit);
    return result;
  }
  if (mode > ReducePalette) return result;

  // The caller's bitmap is read, never converted: a bitmap of another format is read through a
  // 24-bit copy, so its format and alpha stay as they were.
  std::unique_ptr<TBitmap> copy;
  // A 24-bit bitmap is read as it is: the reader's change to 24 bits leaves it untouched.
  TBitmap* source = const_cast<TBitmap*>(&bitmap);
  if (bitmap.PixelFormat() != pf24bit) {
    copy = std::make_unique<TBitmap>();
    copy->Assign(&bitmap);
    source = copy.get();
  }
  TDIBReader reader(*source, pf24bit);

  PaletteGuard paletteGuard;
  HPALETTE& pal = paletteGuard.handle;
  switch (mode) {
    case ReduceWindows20: pal = GetStockDefaultPalette(); break;
    case ReduceWindowsHalftone: pal = ScreenHalftonePalette(); break;
    case ReduceWindowsGray: pal = Gray4Palette(); break;
    case ReduceMonochrome: pal = BlackWhitePalette(); break;
    case ReduceGrayScale: pal = Gray256Palette(); break;
    case ReduceWebSafe: pal = WebSafePalette(); break;
    case ReduceQuantize: {
      // Bits outside 1..8 would ask for more entries than a palette of 256 holds, or for none.
      const int bits = std::clamp(quantizeBits, 1, 8);
      pal = QuantizedPalette(reader, 1 << bits, 8, false);
      break;
    }
    case ReduceQuantizeWindows: pal = QuantizedBitmapPalette(*source, 256, 8, true); break;
    case ReducePalette: pal = palette ? CopyPalette(palette) : 0; break;
    default: return result;
  }

  const std::unique_ptr<TColorLookup> lookup = CreateLookup(mode, pal);
  if (lookup->PaletteSize == 0) return result;
  const int width = source->Width(), height = source->Height();
  const std::unique_ptr<TDitherEngine> engine = CreateDitherEngine(dither, width, *lookup);
  if (!engine) return result;

  TDIBWriter writer(*result, pf8bit, width, height, pal);
  std::uint8_t r, g, b;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* src = reader.RowAddress(y);
    std::uint8_t* dst = writer.RowAddress(y);
    while (engine->CurrentColumn >= 0 && engine->CurrentColumn < engine->Span) {
      const int x = engine->CurrentColumn;
      const std::uint8_t* p = src + 3 * x;
      dst[x] = engine->DitherPixel(p[2], p[1], p[0], r, g, b);
    }
    engine->EndRow();
  }
  // Delivered here rather than by the writer's destruction, so that a failure reaches the caller.
  writer.StoreIntoBitmap();
  writer.ReleaseDib();
  return result;
}
