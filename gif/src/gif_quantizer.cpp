#include "gif/gif_quantizer.h"

#include <algorithm>
#include <vector>

#include "gif/gif_support.h"

// --- TOctreeNode -------------------------------------------------------------------------------

TOctreeNode::TOctreeNode(int level, int colorBits, std::int32_t& leafTotal, TReducibleLists& reducibleLists)
    : LeafNode(level == colorBits) {
  if (LeafNode) {
    ++leafTotal;
  } else {
    NextReducible = reducibleLists[static_cast<std::size_t>(level)];
    reducibleLists[static_cast<std::size_t>(level)] = this;
  }
}

TOctreeNode::~TOctreeNode() {
  for (int i = 7; i >= 0; --i) delete Children[static_cast<std::size_t>(i)];
}

// --- TColorQuantizer ---------------------------------------------------------------------------

TColorQuantizer::TColorQuantizer(int maxColors, int colorBits) : ColorLimit(maxColors), DepthBits(colorBits) {}

TColorQuantizer::~TColorQuantizer() {
  if (Root) FreeSubtree(Root);
}

bool TColorQuantizer::FeedImage(TDIBReader& reader) {
  TBitmap& bitmap = *reader.SourceBitmap;
  const int width = bitmap.Width(), height = bitmap.Height();
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* p = reader.RowAddress(y);
    for (int x = 0; x < width; ++x, p += 3) {
      InsertColor(Root, p[2], p[1], p[0], 0);
      while (LeafTotal > ColorLimit)
        if (!MergeDeepest()) break;
    }
  }
  return true;
}

void TColorQuantizer::InsertColor(TOctreeNode*& node, std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                  int level) {
  TOctreeNode** slot = &node;
  for (;;) {
    if (!*slot) *slot = new TOctreeNode(level, DepthBits, LeafTotal, ReducibleLists);
    TOctreeNode* n = *slot;
    if (n->LeafNode) {
      ++n->Hits;
      n->RedTotal += red;
      n->GreenTotal += green;
      n->BlueTotal += blue;
      return;
    }
    slot = &n->Children[static_cast<std::size_t>(TOctreeNode::ChildIndex(red, green, blue, level))];
    ++level;
  }
}

bool TColorQuantizer::MergeDeepest() {
  int level = DepthBits - 1;
  while (level > 0 && !ReducibleLists[static_cast<std::size_t>(level)]) --level;
  TOctreeNode* node = ReducibleLists[static_cast<std::size_t>(std::max(level, 0))];
  // A limit below one colour would ask for a merge once the root is a leaf already.
  if (!node) return false;
  ReducibleLists[static_cast<std::size_t>(std::max(level, 0))] = node->NextReducible;
  node->NextReducible = nullptr;
  std::int64_t red = 0, green = 0, blue = 0;
  int children = 0;
  for (TOctreeNode*& child : node->Children) {
    if (!child) continue;
    node->Hits += child->Hits;
    red += child->RedTotal;
    green += child->GreenTotal;
    blue += child->BlueTotal;
    delete child;
    child = nullptr;
    ++children;
  }
  node->RedTotal = red;
  node->GreenTotal = green;
  node->BlueTotal = blue;
  node->LeafNode = true;
  LeafTotal -= children - 1;
  return true;
}

void TColorQuantizer::Export(TOctreeNode* node, RGBQUAD* quads, int& count) {
  if (node->LeafNode) {
    if (count >= 256) return;
    RGBQUAD& q = quads[count++];
    if (node->Hits > 0) {
      q.rgbRed = static_cast<std::uint8_t>(node->RedTotal / node->Hits);
      q.rgbGreen = static_cast<std::uint8_t>(node->GreenTotal / node->Hits);
      q.rgbBlue = static_cast<std::uint8_t>(node->BlueTotal / node->Hits);
    } else {
      q.rgbRed = q.rgbGreen = q.rgbBlue = 0;
    }
    q.rgbReserved = 0;
    return;
  }
  for (TOctreeNode* child : node->Children)
    if (child) Export(child, quads, count);
}

int TColorQuantizer::ExportColors(RGBQUAD* quads) {
  int count = 0;
  if (Root) Export(Root, quads, count);
  return count;
}

void TColorQuantizer::FreeSubtree(TOctreeNode*& node) {
  delete node;  // the node's destructor frees its children from 7 down to 0
  node = nullptr;
}

// --- palette builders --------------------------------------------------------------------------

HPALETTE QuantizedPalette(TDIBReader& reader, int colors, int colorBits, bool withWindowsColors) {
  // More than 256 would overrun the export, fewer than one would leave nothing to merge into.
  colors = std::clamp(colors, 1, 256);
  colorBits = std::clamp(colorBits, 1, 8);
  std::vector<PALETTEENTRY> entries;
  int first = 0;
  if (withWindowsColors) {
    entries.assign(256, PALETTEENTRY{});
    const HPALETTE stock = GetStockDefaultPalette();
    GetPaletteEntries(stock, 0, 10, entries.data());
    GetPaletteEntries(stock, 10, 10, entries.data() + 246);
    colors = 236;
    first = 10;
  } else {
    entries.assign(static_cast<std::size_t>(colors), PALETTEENTRY{});
  }
  RGBQUAD quads[256];
  int exported;
  {
    TColorQuantizer quantizer(colors, colorBits);
    quantizer.FeedImage(reader);
    exported = std::min(quantizer.ExportColors(quads), colors);
  }
  for (int i = 0; i < colors; ++i) {
    PALETTEENTRY& e = entries[static_cast<std::size_t>(first + i)];
    if (i < exported) e = PALETTEENTRY{quads[i].rgbRed, quads[i].rgbGreen, quads[i].rgbBlue, 0};
    else e = PALETTEENTRY{0, 0, 0, 0};
  }
  return CreatePalette(entries);
}

HPALETTE QuantizedBitmapPalette(TBitmap& bitmap, int colors, int colorBits, bool withWindowsColors) {
  TDIBReader reader(bitmap, pf24bit);
  return QuantizedPalette(reader, colors, colorBits, withWindowsColors);
}

namespace {
HPALETTE FixedPalette(std::initializer_list<int> levels) {
  std::vector<PALETTEENTRY> entries;
  for (int v : levels) {
    const auto c = static_cast<std::uint8_t>(v);
    entries.push_back(PALETTEENTRY{c, c, c, PC_NOCOLLAPSE});
  }
  return CreatePalette(entries);
}
}  // namespace

HPALETTE Gray256Palette() {
  std::vector<PALETTEENTRY> entries(256);
  for (int i = 0; i < 256; ++i) {
    const auto c = static_cast<std::uint8_t>(i);
    entries[static_cast<std::size_t>(i)] = PALETTEENTRY{c, c, c, PC_NOCOLLAPSE};
  }
  return CreatePalette(entries);
}

HPALETTE BlackWhitePalette() { return FixedPalette({0, 255}); }

HPALETTE Gray4Palette() { return FixedPalette({0, 128, 192, 255}); }

// A true-colour desktop has no screen palette to ask; its halftone palette is the raster layer's
// fixed table.
HPALETTE ScreenHalftonePalette() { return static_cast<HPALETTE>(RequireGDIHandle(CreateHalftonePalette())); }
