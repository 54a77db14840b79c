#include "gif/gif_quantizer.h"

#include <algorithm>
#include <iterator>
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

// --- the palette builder's octree ---------------------------------------------------------------

namespace {

// The same tree as TColorQuantizer, node for node and merge for merge, kept in one block of nodes
// addressed by index, and with a shortcut: for each colour's top four bits per component it
// remembers the node at level 4 on that colour's path, so a pixel walks four levels instead of
// eight. Such a node goes away only when a merge at level 3 or above frees its parent's children,
// and each of those merges makes every remembered node stale at once.
class PaletteOctree {
public:
  PaletteOctree(int maxColors, int colorBits) : ColorLimit(maxColors), DepthBits(colorBits) {
    Nodes.reserve(4096);
    Shortcuts.assign(4096, Shortcut{});
  }

  void Feed(TDIBReader& reader) {
    TBitmap& bitmap = *reader.SourceBitmap;
    const int width = bitmap.Width(), height = bitmap.Height();
    for (int y = 0; y < height; ++y) {
      const std::uint8_t* p = reader.RowAddress(y);
      for (int x = 0; x < width; ++x, p += 3) {
        Insert(p[2], p[1], p[0]);
        while (LeafTotal > ColorLimit)
          if (!MergeDeepest()) break;
      }
    }
  }

  int Export(RGBQUAD* quads) {
    int count = 0;
    if (Root != kNone) Export(Root, quads, count);
    return count;
  }

private:
  static constexpr std::int32_t kNone = -1;
  static constexpr int kShortcutLevel = 4;
  struct Node {
    bool Leaf = false;
    std::int64_t Hits = 0, Red = 0, Green = 0, Blue = 0;
    std::int32_t NextReducible = kNone;
    std::int32_t Children[8] = {kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone};
  };
  struct Shortcut {
    std::int32_t Node = kNone;
    std::int32_t Level = 0;
    std::uint32_t Epoch = 0;
  };

  std::int32_t NewNode(int level) {
    std::int32_t index;
    if (!FreeNodes.empty()) {
      index = FreeNodes.back();
      FreeNodes.pop_back();
      Nodes[static_cast<std::size_t>(index)] = Node{};
    } else {
      index = static_cast<std::int32_t>(Nodes.size());
      Nodes.emplace_back();
    }
    Node& n = Nodes[static_cast<std::size_t>(index)];
    n.Leaf = level == DepthBits;
    if (n.Leaf) {
      ++LeafTotal;
    } else {
      n.NextReducible = Reducible[static_cast<std::size_t>(level)];
      Reducible[static_cast<std::size_t>(level)] = index;
    }
    return index;
  }

  void Insert(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    Shortcut& cut = Shortcuts[static_cast<std::size_t>((red >> 4) << 8 | (green >> 4) << 4 | (blue >> 4))];
    // The walk goes on from a parent and the child number under it (kNone: the root); a new node
    // may move the block of nodes, so no reference into it is kept across one.
    std::int32_t parent = kNone;
    int child = 0;
    int level = 0;
    if (cut.Node != kNone && cut.Epoch == Epoch) {
      Node& n = Nodes[static_cast<std::size_t>(cut.Node)];
      if (n.Leaf) {
        Count(n, red, green, blue);
        return;
      }
      parent = cut.Node;
      child = TOctreeNode::ChildIndex(red, green, blue, cut.Level);
      level = cut.Level + 1;
    }
    for (;;) {
      std::int32_t index = parent == kNone ? Root : Nodes[static_cast<std::size_t>(parent)].Children[child];
      if (index == kNone) {
        index = NewNode(level);
        if (parent == kNone) Root = index;
        else Nodes[static_cast<std::size_t>(parent)].Children[child] = index;
      }
      Node& n = Nodes[static_cast<std::size_t>(index)];
      if (level <= kShortcutLevel && (n.Leaf || level == kShortcutLevel)) cut = Shortcut{index, level, Epoch};
      if (n.Leaf) {
        Count(n, red, green, blue);
        return;
      }
      parent = index;
      child = TOctreeNode::ChildIndex(red, green, blue, level);
      ++level;
    }
  }

  static void Count(Node& n, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    ++n.Hits;
    n.Red += red;
    n.Green += green;
    n.Blue += blue;
  }

  bool MergeDeepest() {
    int level = DepthBits - 1;
    while (level > 0 && Reducible[static_cast<std::size_t>(level)] == kNone) --level;
    level = std::max(level, 0);
    const std::int32_t index = Reducible[static_cast<std::size_t>(level)];
    if (index == kNone) return false;
    Node& node = Nodes[static_cast<std::size_t>(index)];
    Reducible[static_cast<std::size_t>(level)] = node.NextReducible;
    node.NextReducible = kNone;
    std::int64_t red = 0, green = 0, blue = 0;
    int children = 0;
    for (std::int32_t& child : node.Children) {
      if (child == kNone) continue;
      const Node& c = Nodes[static_cast<std::size_t>(child)];
      node.Hits += c.Hits;
      red += c.Red;
      green += c.Green;
      blue += c.Blue;
      Free(child);
      child = kNone;
      ++children;
    }
    node.Red = red;
    node.Green = green;
    node.Blue = blue;
    node.Leaf = true;
    LeafTotal -= children - 1;
    // The freed children stood at level + 1; remembered nodes at or above the shortcut level may
    // have been among them.
    if (level + 1 <= kShortcutLevel) ++Epoch;
    return true;
  }

  // Frees a node and, should it have any, its sub-tree.
  void Free(std::int32_t index) {
    for (std::int32_t child : Nodes[static_cast<std::size_t>(index)].Children)
      if (child != kNone) Free(child);
    FreeNodes.push_back(index);
  }

  void Export(std::int32_t index, RGBQUAD* quads, int& count) {
    const Node& node = Nodes[static_cast<std::size_t>(index)];
    if (node.Leaf) {
      if (count >= 256) return;
      RGBQUAD& q = quads[count++];
      if (node.Hits > 0) {
        q.rgbRed = static_cast<std::uint8_t>(node.Red / node.Hits);
        q.rgbGreen = static_cast<std::uint8_t>(node.Green / node.Hits);
        q.rgbBlue = static_cast<std::uint8_t>(node.Blue / node.Hits);
      } else {
        q.rgbRed = q.rgbGreen = q.rgbBlue = 0;
      }
      q.rgbReserved = 0;
      return;
    }
    for (std::int32_t child : node.Children)
      if (child != kNone) Export(child, quads, count);
  }

  std::vector<Node> Nodes;
  std::vector<std::int32_t> FreeNodes;
  std::vector<Shortcut> Shortcuts;
  std::uint32_t Epoch = 1;  // remembered nodes of another epoch are stale
  std::int32_t Root = kNone;
  std::int32_t LeafTotal = 0;
  std::array<std::int32_t, 8> Reducible{kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone};
  std::int32_t ColorLimit;
  std::int32_t DepthBits;
};

// A picture of no more colours than the tree may hold leaves never makes it merge, so at depth 8
// every colour is a leaf of its own whose average is the colour itself, and the tree's order is the
// order of the colours' bits interleaved red, green, blue from the top bit down. The colours are
// then found with a small hash set and sorted, instead of being walked down the tree pixel by
// pixel. False, with nothing written, when the picture has more colours than the limit.
class ExactColors {
public:
  bool Collect(TDIBReader& reader, int limit, RGBQUAD* quads, int& count) {
    TBitmap& bitmap = *reader.SourceBitmap;
    const int width = bitmap.Width(), height = bitmap.Height();
    std::fill(std::begin(slots_), std::end(slots_), kEmpty);
    int found = 0;
    std::uint32_t last = kEmpty;
    for (int y = 0; y < height; ++y) {
      const std::uint8_t* p = reader.RowAddress(y);
      for (int x = 0; x < width; ++x, p += 3) {
        const std::uint32_t c = static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[0];
        if (c == last) continue;
        last = c;
        std::uint32_t s = (c * 0x9E3779B1u) >> (32 - kSlotBits);
        while (slots_[s] != c && slots_[s] != kEmpty) s = (s + 1) & (kSlots - 1);
        if (slots_[s] == c) continue;
        if (found == limit) return false;
        slots_[s] = c;
        colors_[found++] = c;
      }
    }
    // The interleaved bits above, the colour below.
    std::uint64_t keyed[256];
    for (int i = 0; i < found; ++i) {
      const std::uint32_t c = colors_[i];
      const std::uint64_t order = Spread(c >> 16 & 0xFF) << 2 | Spread(c >> 8 & 0xFF) << 1 | Spread(c & 0xFF);
      keyed[i] = order << 24 | c;
    }
    std::sort(keyed, keyed + found);
    for (int i = 0; i < found; ++i) {
      const auto c = static_cast<std::uint32_t>(keyed[i] & 0xFFFFFF);
      quads[i] = RGBQUAD{static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c >> 16), 0};
    }
    count = found;
    return true;
  }

private:
  // Bit i of v at bit 3i.
  static std::uint32_t Spread(std::uint32_t v) {
    std::uint32_t out = 0;
    for (int i = 0; i < 8; ++i) out |= (v >> i & 1u) << (3 * i);
    return out;
  }
  static constexpr int kSlotBits = 10;
  static constexpr std::uint32_t kSlots = 1u << kSlotBits;  // four times the most colours kept
  static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;      // no colour has the top byte set
  std::uint32_t slots_[kSlots];
  std::uint32_t colors_[256];
};

}  // namespace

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
  int exported = 0;
  if (colorBits != 8 || !ExactColors().Collect(reader, colors, quads, exported)) {
    PaletteOctree quantizer(colors, colorBits);
    quantizer.Feed(reader);
    exported = std::min(quantizer.Export(quads), colors);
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
