#pragma once
// The option set of TGIFImage::CleanUpFrames, which makes an animation smaller before it is written
// without changing what it shows.
#include <cstdint>

using TFrameCleanup = std::uint8_t;
// Crop fully transparent edges; delete frames that become empty.
inline constexpr TFrameCleanup CleanupTrimEdges = 0x01;
// Pixels that show the same colour as the frame before become transparent.
inline constexpr TFrameCleanup CleanupMergeUnchanged = 0x02;
// Unused transparency and needless disposal off; comment, text, unknown application and surplus
// loop extensions, needless graphic control extensions and empty frames removed.
inline constexpr TFrameCleanup CleanupDropRedundant = 0x04;
// Every colour table sorted by use, unused colours dropped.
inline constexpr TFrameCleanup CleanupSortColors = 0x08;
// No pass of its own: without CleanupDropRedundant it refuses the reduction mode ReducePalette.
inline constexpr TFrameCleanup CleanupReduceColors = 0x10;
inline constexpr TFrameCleanup CleanupAll = 0x1F;

// True when value occurs among the first count bytes of buffer; false for a count of 0.
bool ByteOccurs(const std::uint8_t* buffer, std::uint8_t value, std::int64_t count);
