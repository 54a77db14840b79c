#pragma once
// The option set of TGIFImage::CleanUpFrames, which makes an animation smaller before it is written
// without changing what it shows.
#include <cstdint>

#include "gif/gif_option_set.h"

enum class TFrameCleanup : std::uint8_t {
  CleanupNone = 0x00,
  // Crop fully transparent edges; delete frames that become empty.
  CleanupTrimEdges = 0x01,
  // Pixels that show the same colour as the frame before become transparent.
  CleanupMergeUnchanged = 0x02,
  // Unused transparency and needless disposal off; comment, text, unknown application and surplus
  // loop extensions, needless graphic control extensions and empty frames removed.
  CleanupDropRedundant = 0x04,
  // Every colour table sorted by use, unused colours dropped.
  CleanupSortColors = 0x08,
  // No pass of its own: without CleanupDropRedundant it refuses the reduction mode ReducePalette.
  CleanupReduceColors = 0x10,
  CleanupAll = 0x1F,
};
using enum TFrameCleanup;
template <>
inline constexpr bool IsOptionSet<TFrameCleanup> = true;

// True when value occurs among the first count bytes of buffer; false for a count of 0.
bool ByteOccurs(const std::uint8_t* buffer, std::uint8_t value, std::int64_t count);
