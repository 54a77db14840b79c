#include "gif/gif_reduce.h"

#include <algorithm>
#include <new>
#include <typeinfo>
#include <vector>

#include "gdi/exceptions.h"

#include "gif/gif_dib.h"
#include "gif/gif_lookups.h"
#include "gif/gif_quantizer.h"
#include "gif/gif_support.h"

namespace {

std::unique_ptr<TColorLookup> CreateLookup(TColorReduction mode, HPALETTE palette) {
  switch (mode) {
    case ReduceMonochrome: return std::make_unique<TMonochromeLookup>(palette);
    case ReduceGrayScale: return std::make_unique<TGrayScaleLookup>(palette);
    case ReduceWebSafe: return std::make_unique<TNetscapeColorLookup>(palette);
    default: return std::make_unique<TFastColorLookup>(palette);
  }
}

// The row walks below do for one kind of engine and one kind of lookup what the engine's
// DitherPixel and the lookup's MapColor do for each pixel, with the same arithmetic in the same
// order, but without a virtual call per pixel and with the engine's state in locals.

// Each mapper gives the palette index of a colour and the entry's colour.
struct WebSafeMapper {
  std::uint8_t level[256];
  std::uint8_t value[256];
  WebSafeMapper() {
    // Not the nearest level: (c + 3) div 51 puts 48 already on level 1.
    for (int c = 0; c < 256; ++c) {
      level[c] = static_cast<std::uint8_t>((c + 3) / 51);
      value[c] = static_cast<std::uint8_t>(level[c] * 51);
    }
  }
  std::uint8_t operator()(int r, int g, int b, int& mr, int& mg, int& mb) const {
    mr = value[r];
    mg = value[g];
    mb = value[b];
    return static_cast<std::uint8_t>(level[r] * 36 + level[g] * 6 + level[b]);
  }
};

struct GreyMapper {
  std::uint8_t operator()(int r, int g, int b, int& mr, int& mg, int& mb) const {
    const int v = (77 * r + 150 * g + 29 * b) >> 8;
    mr = mg = mb = v;
    return static_cast<std::uint8_t>(v);
  }
};

struct MonochromeMapper {
  std::uint8_t operator()(int r, int g, int b, int& mr, int& mg, int& mb) const {
    const bool white = 77 * r + 150 * g + 29 * b > TMonochromeLookup::Threshold;
    mr = mg = mb = white ? 255 : 0;
    return white ? 1 : 0;
  }
};

// The general lookup's bucket cache read in place; a bucket not answered yet goes to the lookup
// itself, which searches and fills the cache as it always does.
struct CachedMapper {
  TFastColorLookup& lookup;
  const std::int16_t* cache;
  const PALETTEENTRY* entries;
  explicit CachedMapper(TFastColorLookup& l) : lookup(l), cache(l.BucketCache.data()), entries(l.EntryTable.data()) {}
  std::uint8_t operator()(int r, int g, int b, int& mr, int& mg, int& mb) const {
    int index = cache[(r >> 3) + (g >> 3) * 32 + (b >> 3) * 1024];
    if (index < 0) {
      std::uint8_t er, eg, eb;
      index = lookup.MapColor(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b),
                              er, eg, eb);
    }
    const PALETTEENTRY& e = entries[index];
    mr = e.peRed;
    mg = e.peGreen;
    mb = e.peBlue;
    return static_cast<std::uint8_t>(index);
  }
};

// The plain engine: every pixel in serpentine order (which the general lookup's cache depends on).
template <class Mapper>
void NearestRows(TDIBReader& reader, TBitmap& out, int width, int height, const Mapper& map) {
  int mr, mg, mb;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* src = reader.RowAddress(y);
    std::uint8_t* dst = out.ScanLine(y);
    if (y % 2 == 0) {
      for (int x = 0; x < width; ++x) dst[x] = map(src[3 * x + 2], src[3 * x + 1], src[3 * x], mr, mg, mb);
    } else {
      for (int x = width - 1; x >= 0; --x) dst[x] = map(src[3 * x + 2], src[3 * x + 1], src[3 * x], mr, mg, mb);
    }
  }
}

// source + (accumulated + 8) div 16, the division toward zero, clamped to a byte.
inline int CorrectBy16(int source, std::int32_t accumulated) {
  return std::clamp(source + (accumulated + 8) / 16, 0, 255);
}

// Floyd-Steinberg with serpentine rows, as TFloydSteinbergDitherer: one accumulator row per channel
// (Span + 2 entries, entry x + 1 for column x), the shares for the row below carried in running
// values. The channels are spelled out so that the running values stay in registers.
template <class Mapper>
void FloydSteinbergRows(TFloydSteinbergDitherer& engine, TDIBReader& reader, TBitmap& out, int width,
                        int height, const Mapper& map) {
  std::int32_t* const rowR = engine.ErrorRows[0].data();
  std::int32_t* const rowG = engine.ErrorRows[1].data();
  std::int32_t* const rowB = engine.ErrorRows[2].data();
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* src = reader.RowAddress(y);
    std::uint8_t* dst = out.ScanLine(y);
    const int step = y % 2 == 0 ? 1 : -1;
    int column = step == 1 ? 0 : width - 1;
    int cursor = step == 1 ? 0 : width + 1;  // the margin entry behind the first pixel
    std::int32_t carryR = 0, carryG = 0, carryB = 0;
    std::int32_t oneR = 0, oneG = 0, oneB = 0;
    std::int32_t sumR = 0, sumG = 0, sumB = 0;
    for (int n = 0; n < width; ++n, column += step, cursor += step) {
      const std::uint8_t* p = src + 3 * column;
      const int r = CorrectBy16(p[2], carryR + rowR[cursor + step]);
      const int g = CorrectBy16(p[1], carryG + rowG[cursor + step]);
      const int b = CorrectBy16(p[0], carryB + rowB[cursor + step]);
      int mr, mg, mb;
      dst[column] = map(r, g, b, mr, mg, mb);
      const std::int32_t er = r - mr, eg = g - mg, eb = b - mb;
      rowR[cursor] = sumR + 3 * er;
      rowG[cursor] = sumG + 3 * eg;
      rowB[cursor] = sumB + 3 * eb;
      sumR = oneR + 5 * er;
      sumG = oneG + 5 * eg;
      sumB = oneB + 5 * eb;
      oneR = er;
      oneG = eg;
      oneB = eb;
      carryR = 7 * er;
      carryG = 7 * eg;
      carryB = 7 * eb;
    }
    rowR[cursor] = sumR;
    rowG[cursor] = sumG;
    rowB[cursor] = sumB;
  }
}

// Runs the reduction's pixels through a row walk of its own when the engine and the lookup have
// one; false leaves them to the engine.
bool ReduceRows(TDitherEngine& engine, TColorLookup& lookup, TDIBReader& reader, TBitmap& out, int width,
                int height) {
  auto* floyd = typeid(engine) == typeid(TFloydSteinbergDitherer) ? static_cast<TFloydSteinbergDitherer*>(&engine) : nullptr;
  const bool nearest = typeid(engine) == typeid(TDitherEngine);
  if (!floyd && !nearest) return false;
  const auto run = [&](const auto& map) {
    if (floyd) FloydSteinbergRows(*floyd, reader, out, width, height, map);
    else NearestRows(reader, out, width, height, map);
  };
  const std::type_info& kind = typeid(lookup);
  if (kind == typeid(TNetscapeColorLookup)) run(WebSafeMapper());
  else if (kind == typeid(TGrayScaleLookup)) run(GreyMapper());
  else if (kind == typeid(TMonochromeLookup)) run(MonochromeMapper());
  else if (kind == typeid(TFastColorLookup)) run(CachedMapper(static_cast<TFastColorLookup&>(lookup)));
  else return false;
  return true;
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

  // The palette of the reduction is deleted when it ends, however it ends; deleting the stock
  // palette (mode 1) leaves it as it is.
  TPaletteHandle paletteHandle;
  switch (mode) {
    case ReduceWindows20: paletteHandle.reset(GetStockDefaultPalette()); break;
    case ReduceWindowsHalftone: paletteHandle.reset(ScreenHalftonePalette()); break;
    case ReduceWindowsGray: paletteHandle.reset(Gray4Palette()); break;
    case ReduceMonochrome: paletteHandle.reset(BlackWhitePalette()); break;
    case ReduceGrayScale: paletteHandle.reset(Gray256Palette()); break;
    case ReduceWebSafe: paletteHandle.reset(WebSafePalette()); break;
    case ReduceQuantize: {
      // Bits outside 1..8 would ask for more entries than a palette of 256 holds, or for none.
      const int bits = std::clamp(quantizeBits, 1, 8);
      paletteHandle.reset(QuantizedPalette(reader, 1 << bits, 8, false));
      break;
    }
    case ReduceQuantizeWindows: paletteHandle.reset(QuantizedBitmapPalette(*source, 256, 8, true)); break;
    case ReducePalette: paletteHandle.reset(palette ? CopyPalette(palette) : 0); break;
    default: return result;
  }
  const HPALETTE pal = paletteHandle.get();

  const std::unique_ptr<TColorLookup> lookup = CreateLookup(mode, pal);
  if (lookup->PaletteSize == 0) return result;
  const int width = source->Width(), height = source->Height();
  const std::unique_ptr<TDitherEngine> engine = CreateDitherEngine(dither, width, *lookup);
  if (!engine) return result;

  // The 8-bit result is made in place, as the DIB writer's bitmap file would load: the palette's
  // colours, then black, and the same refusals.
  if (width <= 0 || height <= 0) RaiseGIFError(gifmsg::InvalidImageDimensions);
  std::unique_ptr<TBitmap> reduced;
  try {
    reduced = std::make_unique<TBitmap>(width, height, pf8bit);
  } catch (const EOutOfMemory&) {
    throw EOutOfMemory(gifmsg::DIBAllocFailed);
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory(gifmsg::DIBAllocFailed);
  }
  std::vector<RGBQUAD> table(256, RGBQUAD{});
  if (pal) {
    std::vector<PALETTEENTRY> entries(static_cast<std::size_t>(std::clamp(GetPaletteEntryCount(pal), 0, 256)));
    const int count = entries.empty() ? 0 : GetPaletteEntries(pal, 0, static_cast<int>(entries.size()), entries.data());
    for (int i = 0; i < count; ++i) {
      const PALETTEENTRY& e = entries[static_cast<std::size_t>(i)];
      table[static_cast<std::size_t>(i)] = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
    }
  }
  reduced->SetColorTable(table);
  if (!ReduceRows(*engine, *lookup, reader, *reduced, width, height)) {
    std::uint8_t r, g, b;
    for (int y = 0; y < height; ++y) {
      const std::uint8_t* src = reader.RowAddress(y);
      std::uint8_t* dst = reduced->ScanLine(y);
      while (engine->CurrentColumn >= 0 && engine->CurrentColumn < engine->Span) {
        const int x = engine->CurrentColumn;
        const std::uint8_t* p = src + 3 * x;
        dst[x] = engine->DitherPixel(p[2], p[1], p[0], r, g, b);
      }
      engine->EndRow();
    }
  }
  return reduced;
}
