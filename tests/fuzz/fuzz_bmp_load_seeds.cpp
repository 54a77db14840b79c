// Seed inputs for fuzz_bmp_load: files our own writer makes in every pixel format, and byte-built
// files for what it never writes (core and V4/V5 headers, top-down rows, bit-field masks of every
// kind, both run-length codings with every escape, short colour tables, files cut short).
#include <string>

#include "fuzz_seeds.h"
#include "gdi/bitmap.h"
#include "gdi/stream.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void Put16(Bytes& b, std::uint32_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(Bytes& b, std::uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

struct Layout {
  std::uint32_t headerSize = 40;
  std::int32_t width = 4, height = 3;
  int bits = 24;
  std::uint32_t compression = BI_RGB;
  std::uint32_t colorsUsed = 0;
  int tableEntries = 0;          // written after the header (and masks)
  std::vector<std::uint32_t> masks;  // after a 40-byte header, or inside a V4/V5 one
};

// File header, info header of the layout's size, masks, table, then the pixel data.
Bytes File(const Layout& l, const Bytes& data) {
  Bytes h;
  Put32(h, l.headerSize);
  if (l.headerSize == 12) {
    Put16(h, static_cast<std::uint32_t>(l.width));
    Put16(h, static_cast<std::uint32_t>(l.height));
    Put16(h, 1);
    Put16(h, static_cast<std::uint32_t>(l.bits));
  } else {
    Put32(h, static_cast<std::uint32_t>(l.width));
    Put32(h, static_cast<std::uint32_t>(l.height));
    Put16(h, 1);
    Put16(h, static_cast<std::uint32_t>(l.bits));
    Put32(h, l.compression);
    Put32(h, static_cast<std::uint32_t>(data.size()));
    Put32(h, 2835);
    Put32(h, 2835);
    Put32(h, l.colorsUsed);
    Put32(h, 0);
    if (l.headerSize > 40)
      for (std::uint32_t m : l.masks) Put32(h, m);
    h.resize(l.headerSize, 0);
    if (l.headerSize == 40)
      for (std::uint32_t m : l.masks) Put32(h, m);
  }
  const int quad = l.headerSize == 12 ? 3 : 4;
  for (int i = 0; i < l.tableEntries; ++i) {
    h.insert(h.end(), {std::uint8_t(i * 7), std::uint8_t(255 - i), std::uint8_t(i * 3)});
    if (quad == 4) h.push_back(0);
  }
  Bytes f = {'B', 'M'};
  Put32(f, static_cast<std::uint32_t>(14 + h.size() + data.size()));
  Put32(f, 0);
  Put32(f, static_cast<std::uint32_t>(14 + h.size()));
  f.insert(f.end(), h.begin(), h.end());
  f.insert(f.end(), data.begin(), data.end());
  return f;
}

// Rows of the given stride filled with a pattern.
Bytes Rows(int stride, int rows) {
  Bytes b;
  for (int i = 0; i < stride * rows; ++i) b.push_back(static_cast<std::uint8_t>(i * 37 + 11));
  return b;
}

Bytes Written(int width, int height, TPixelFormat format) {
  TBitmap b(width, height, format);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) b.SetPixelRGB(x, y, RGB(x * 40, y * 60, (x + y) * 25));
  TMemoryStream s;
  b.SaveToStream(s);
  return s.Bytes();
}

}  // namespace

std::vector<TFuzzSeed> FuzzSeeds() {
  std::vector<TFuzzSeed> seeds;
  const std::pair<TPixelFormat, const char*> formats[] = {{pf1bit, "1"},   {pf4bit, "4"},   {pf8bit, "8"},
                                                          {pf15bit, "15"}, {pf16bit, "16"}, {pf24bit, "24"},
                                                          {pf32bit, "32"}};
  for (const auto& [format, name] : formats) {
    seeds.emplace_back(std::string("written-") + name + ".bmp", Written(7, 5, format));
    seeds.emplace_back(std::string("written-") + name + "-1x1.bmp", Written(1, 1, format));
  }

  // Core header: 3-byte table entries, 16-bit sizes.
  for (int bits : {1, 4, 8, 24}) {
    Layout l;
    l.headerSize = 12;
    l.bits = bits;
    l.width = 5;
    l.tableEntries = bits <= 8 ? 1 << bits : 0;
    seeds.emplace_back("core-" + std::to_string(bits) + ".bmp", File(l, Rows(static_cast<int>(RowStrideOf(5, bits)), 3)));
  }
  // Top-down rows, a short table (2 of 256 used), a table cut by the pixel data.
  {
    Layout l;
    l.height = -3;
    seeds.emplace_back("top-down-24.bmp", File(l, Rows(12, 3)));
    l.bits = 8;
    l.colorsUsed = 2;
    l.tableEntries = 2;
    seeds.emplace_back("top-down-8-two-colours.bmp", File(l, Rows(4, 3)));
    l.height = 3;
    l.colorsUsed = 0;
    seeds.emplace_back("table-cut.bmp", File(l, Rows(4, 3)));
  }
  // Bit fields after a 40-byte header and inside V4 (108) and V5 (124) headers.
  const std::pair<std::vector<std::uint32_t>, const char*> masks16[] = {
      {{0xF800, 0x07E0, 0x001F}, "565"}, {{0x7C00, 0x03E0, 0x001F}, "555"}, {{0x0F00, 0x00F0, 0x000F}, "444"},
      {{0x001F, 0x07E0, 0xF800}, "bgr565"}, {{0, 0, 0}, "none"}, {{0xFFFF, 0x0001, 0x8000}, "odd"}};
  for (const auto& [m, name] : masks16) {
    Layout l;
    l.bits = 16;
    l.compression = BI_BITFIELDS;
    l.masks = m;
    seeds.emplace_back(std::string("fields16-") + name + ".bmp", File(l, Rows(8, 3)));
  }
  const std::pair<std::vector<std::uint32_t>, const char*> masks32[] = {
      {{0xFF0000, 0xFF00, 0xFF}, "888"}, {{0x3FF00000, 0x000FFC00, 0x000003FF}, "101010"},
      {{0xFF, 0xFF00, 0xFF0000}, "bgr"}, {{0xF0000000, 0x0F000000, 0x00F00000}, "high"}};
  for (const auto& [m, name] : masks32) {
    for (std::uint32_t header : {40u, 108u, 124u}) {
      Layout l;
      l.headerSize = header;
      l.bits = 32;
      l.compression = BI_BITFIELDS;
      l.masks = m;
      seeds.emplace_back(std::string("fields32-") + name + "-" + std::to_string(header) + ".bmp", File(l, Rows(16, 3)));
    }
  }
  // Run-length data: runs, absolute runs (odd lengths padded), end of line, delta, end of bitmap.
  {
    Layout l;
    l.width = 9;
    l.height = 4;
    l.bits = 8;
    l.compression = BI_RLE8;
    l.tableEntries = 256;
    seeds.emplace_back("rle8.bmp", File(l, {3, 1, 0, 3, 4, 5, 6, 0, 2, 7, 0, 0, 0, 2, 3, 1, 4, 9, 0, 0, 9, 2, 0, 1}));
    seeds.emplace_back("rle8-no-end.bmp", File(l, {255, 1, 0, 0, 0, 2, 255, 255, 0, 5, 1, 2}));
    l.bits = 4;
    l.compression = BI_RLE4;
    l.tableEntries = 16;
    seeds.emplace_back("rle4.bmp", File(l, {3, 0x12, 0, 5, 0x34, 0x56, 0x70, 0, 0, 0, 2, 1, 1, 4, 0xAB, 0, 1}));
    l.height = -4;
    seeds.emplace_back("rle4-top-down.bmp", File(l, {9, 0xCD, 0, 0, 2, 0xEF, 0, 1}));
  }
  // Cut short: inside the header, inside the table, inside the rows.
  const Bytes whole = Written(7, 5, pf8bit);
  for (std::size_t cut : {std::size_t{20}, std::size_t{60}, std::size_t{300}, whole.size() - 3})
    seeds.emplace_back("cut-" + std::to_string(cut) + ".bmp", Bytes(whole.begin(), whole.begin() + static_cast<long>(cut)));
  return seeds;
}
