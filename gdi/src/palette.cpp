/*
 * Emulates palette handles with a mutex-guarded table that maps each handle to its entries;
 * handles count up from 0x1000 and are never 0. A stock palette of the 20 system colours is
 * created on first use in the same table. It cannot be changed or deleted and is left out of the
 * live count. Fixed 16-, 20- and 256-colour tables are built once and can seed new palettes.
 */
#include "gdi/palette.h"

#include <mutex>
#include <unordered_map>

namespace {

constexpr int kMaxPaletteEntries = 1024;

struct PaletteTable {
  std::mutex mutex;
  std::unordered_map<HPALETTE, std::vector<PALETTEENTRY>> palettes;
  HPALETTE next = 0x1000;  // never 0, never reused
  HPALETTE stock = 0;
};

PaletteTable& Table() {
  static PaletteTable table;
  return table;
}

PALETTEENTRY E(int r, int g, int b) {
  return PALETTEENTRY{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b), 0};
}

}  // namespace

const PALETTEENTRY (&SystemColors20())[20] {
  static const PALETTEENTRY colors[20] = {
      E(0, 0, 0),       E(128, 0, 0),     E(0, 128, 0),     E(128, 128, 0),   E(0, 0, 128),
      E(128, 0, 128),   E(0, 128, 128),   E(192, 192, 192), E(192, 220, 192), E(166, 202, 240),
      E(255, 251, 240), E(160, 160, 164), E(128, 128, 128), E(255, 0, 0),     E(0, 255, 0),
      E(255, 255, 0),   E(0, 0, 255),     E(255, 0, 255),   E(0, 255, 255),   E(255, 255, 255),
  };
  return colors;
}

const PALETTEENTRY (&VgaColors16())[16] {
  static const PALETTEENTRY colors[16] = {
      E(0, 0, 0),       E(128, 0, 0),   E(0, 128, 0),   E(128, 128, 0), E(0, 0, 128),   E(128, 0, 128),
      E(0, 128, 128),   E(192, 192, 192), E(128, 128, 128), E(255, 0, 0), E(0, 255, 0), E(255, 255, 0),
      E(0, 0, 255),     E(255, 0, 255), E(0, 255, 255), E(255, 255, 255),
  };
  return colors;
}

// Our halftone table: the first ten static colours, the 6 x 6 x 6 colour cube (red slowest), twenty
// extra greys, and the last ten static colours.
const PALETTEENTRY (&HalftoneColors256())[256] {
  // 10 + 216 + 20 + 10 entries fill exactly 256; a cube entry sits at 10 + 36 r + 6 g + b, so red
  // step 1 alone, (51, 0, 0), is entry 46.
  static const auto table = [] {
    struct Holder { PALETTEENTRY e[256]; } h{};
    const auto& sys = SystemColors20();
    for (int i = 0; i < 10; ++i) h.e[i] = sys[i];
    int n = 10;
    for (int r = 0; r < 6; ++r)
      for (int g = 0; g < 6; ++g)
        for (int b = 0; b < 6; ++b) h.e[n++] = E(r * 51, g * 51, b * 51);
    for (int i = 0; i < 20; ++i) {
      const int v = 8 + i * 12;  // 8 .. 236, between the cube's grey steps
      h.e[n++] = E(v, v, v);
    }
    for (int i = 10; i < 20; ++i) h.e[n++] = sys[i];
    return h;
  }();
  return table.e;
}

HPALETTE CreatePalette(const PALETTEENTRY* entries, int count) {
  // Counts from 1 to 1024 are taken and a null array is refused; failure returns 0, which no live
  // handle uses.
  if (count <= 0 || count > kMaxPaletteEntries || !entries) return 0;
  auto& t = Table();
  std::lock_guard lock(t.mutex);
  const HPALETTE h = t.next++;
  t.palettes.emplace(h, std::vector<PALETTEENTRY>(entries, entries + count));
  return h;
}

HPALETTE CreatePalette(const std::vector<PALETTEENTRY>& entries) {
  return CreatePalette(entries.data(), static_cast<int>(entries.size()));
}

int GetPaletteEntries(HPALETTE palette, int start, int count, PALETTEENTRY* out) {
  auto& t = Table();
  std::lock_guard lock(t.mutex);
  auto it = t.palettes.find(palette);
  if (it == t.palettes.end()) return 0;
  const int size = static_cast<int>(it->second.size());
  // A null output array asks only for the size, which GetPaletteEntryCount relies on.
  if (!out) return size;
  if (start < 0 || start >= size || count <= 0) return 0;
  // Reads are cut to the palette: start 250 with count 10 on 256 entries returns 6.
  const int n = std::min(count, size - start);
  for (int i = 0; i < n; ++i) out[i] = it->second[static_cast<std::size_t>(start + i)];
  return n;
}

int SetPaletteEntries(HPALETTE palette, int start, int count, const PALETTEENTRY* in) {
  auto& t = Table();
  std::lock_guard lock(t.mutex);
  auto it = t.palettes.find(palette);
  // Writes to the stock palette are refused with 0, so every holder keeps seeing the system
  // colours.
  if (it == t.palettes.end() || palette == t.stock || !in) return 0;
  const int size = static_cast<int>(it->second.size());
  if (start < 0 || start >= size || count <= 0) return 0;
  const int n = std::min(count, size - start);
  for (int i = 0; i < n; ++i) it->second[static_cast<std::size_t>(start + i)] = in[i];
  return n;
}

int GetPaletteEntryCount(HPALETTE palette) { return GetPaletteEntries(palette, 0, 0, nullptr); }

std::vector<PALETTEENTRY> PaletteEntries(HPALETTE palette) {
  std::vector<PALETTEENTRY> out(static_cast<std::size_t>(GetPaletteEntryCount(palette)));
  if (!out.empty()) GetPaletteEntries(palette, 0, static_cast<int>(out.size()), out.data());
  return out;
}

bool DeleteObject(HPALETTE palette) {
  auto& t = Table();
  std::lock_guard lock(t.mutex);
  // Deleting the stock palette reports success but keeps it; a handle of 0 is never in the table,
  // so it gives false.
  if (palette != 0 && palette == t.stock) return true;
  return t.palettes.erase(palette) > 0;
}

bool IsPaletteHandle(HPALETTE palette) {
  auto& t = Table();
  std::lock_guard lock(t.mutex);
  return t.palettes.count(palette) > 0;
}

int LivePaletteHandleCount() {
  auto& t = Table();
  std::lock_guard lock(t.mutex);
  return static_cast<int>(t.palettes.size()) - (t.stock ? 1 : 0);
}

// An unknown handle has no entries, so the copy fails and returns 0.
HPALETTE CopyPalette(HPALETTE palette) { return CreatePalette(PaletteEntries(palette)); }

// Uses squared RGB distance; on a tie the lower index wins, and -1 means an unknown or empty
// palette.
int GetNearestPaletteIndex(HPALETTE palette, COLORREF color) {
  const auto entries = PaletteEntries(palette);
  int best = -1;
  long bestDistance = 0;
  const int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const long dr = entries[i].peRed - r, dg = entries[i].peGreen - g, db = entries[i].peBlue - b;
    const long d = dr * dr + dg * dg + db * db;
    if (best < 0 || d < bestDistance) {
      best = static_cast<int>(i);
      bestDistance = d;
    }
  }
  return best;
}

HPALETTE GetStockDefaultPalette() {
  auto& t = Table();
  {
    std::lock_guard lock(t.mutex);
    if (t.stock) return t.stock;
  }
  // The palette is built outside the lock because CreatePalette locks the same non-recursive mutex
  // itself; if two threads both build one, the second to lock erases its own and returns the
  // first.
  const HPALETTE h = CreatePalette(SystemColors20(), 20);
  std::lock_guard lock(t.mutex);
  if (t.stock) {  // another thread won
    t.palettes.erase(h);
    return t.stock;
  }
  t.stock = h;
  return h;
}

HPALETTE CreateHalftonePalette() { return CreatePalette(HalftoneColors256(), 256); }
