#pragma once
// Palettes for the colour reduction: an optimised palette from an octree colour quantiser (with or
// without the 20 static system colours around it) and the fixed grey, black-and-white and halftone
// palettes. Every builder returns a new palette handle that its caller owns and deletes.
#include <array>
#include <cstdint>

#include "gdi/bitmap.h"
#include "gdi/palette.h"
#include "gdi/types.h"
#include "gif/gif_dib.h"

class TOctreeNode;
using TReducibleLists = std::array<TOctreeNode*, 8>;

class TOctreeNode {
public:
  // A node of level `level`; it is a leaf at level `colorBits`. A leaf counts itself into
  // leafTotal, an inner node goes to the front of its level's reducible list.
  TOctreeNode(int level, int colorBits, std::int32_t& leafTotal, TReducibleLists& reducibleLists);
  ~TOctreeNode();
  TOctreeNode(const TOctreeNode&) = delete;
  TOctreeNode& operator=(const TOctreeNode&) = delete;

  static int ChildIndex(std::uint8_t red, std::uint8_t green, std::uint8_t blue, int level) {
    const int shift = 7 - level;
    const int mask = 0x80 >> level;
    return (((red & mask) >> shift) << 2) | (((green & mask) >> shift) << 1) | ((blue & mask) >> shift);
  }

  bool LeafNode;
  // Pixel counts and sums in 64 bits: a picture of 65535 x 65535 pixels overflows 32.
  std::int64_t Hits = 0;
  std::int64_t RedTotal = 0, GreenTotal = 0, BlueTotal = 0;
  TOctreeNode* NextReducible = nullptr;           // not owned
  std::array<TOctreeNode*, 8> Children{};         // owned
};

class TColorQuantizer {
public:
  TColorQuantizer(int maxColors, int colorBits);
  ~TColorQuantizer();
  TColorQuantizer(const TColorQuantizer&) = delete;
  TColorQuantizer& operator=(const TColorQuantizer&) = delete;

  // Counts every pixel of the reader's 24-bit rows into the tree; always true.
  bool FeedImage(TDIBReader& reader);
  void InsertColor(TOctreeNode*& node, std::uint8_t red, std::uint8_t green, std::uint8_t blue, int level);
  // Merges the most recently created inner node of the deepest level that has one; false when no
  // node is left to merge.
  bool MergeDeepest();
  // The leaves' average colours in tree order; returns how many were written (at most 256).
  int ExportColors(RGBQUAD* quads);
  void FreeSubtree(TOctreeNode*& node);

  TOctreeNode* Root = nullptr;  // owned
  std::int32_t LeafTotal = 0;
  TReducibleLists ReducibleLists{};
  std::int32_t ColorLimit;
  std::int32_t DepthBits;

private:
  void Export(TOctreeNode* node, RGBQUAD* quads, int& count);
};

// An optimised palette of the reader's 24-bit bitmap with `colors` entries (1 to 256), or 256 with
// the 20 static colours at 0-9 and 246-255 and 236 quantised ones between.
HPALETTE QuantizedPalette(TDIBReader& reader, int colors, int colorBits, bool withWindowsColors);
// The same through a 24-bit reader made on the bitmap (which converts the bitmap to 24 bits).
HPALETTE QuantizedBitmapPalette(TBitmap& bitmap, int colors, int colorBits, bool withWindowsColors);
HPALETTE Gray256Palette();
HPALETTE BlackWhitePalette();
HPALETTE Gray4Palette();
HPALETTE ScreenHalftonePalette();
