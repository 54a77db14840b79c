#pragma once
// Table-based image data as read: the LZW minimum code size byte, then variable-width codes packed
// lowest bit first into data sub-blocks, up to the zero-length terminator.
#include <cstdint>
#include <functional>
#include <string>

#include "gdi/stream.h"

// The largest minimum code size the 4096-entry tables hold (codes are at most 12 bits wide).
inline constexpr int MaxLZWMinCodeSize = 11;

// Decodes one frame's image data from source into pixels (width x height bytes, rows top to bottom,
// already allocated and filled with the fill index by the caller). Interlaced data are stored in
// natural row order. The decoder is lenient: data that end early leave the rest of the pixels as
// they are and give a warning at most; surplus data are skipped, so that the stream is left behind
// the terminator block. Raises "Circular decoder table entry" for a damaged table and
// "Invalid LZW minimum code size" for a code size above MaxLZWMinCodeSize; warnings go to warn
// (which may be empty).
void DecodeImageData(TStream& source, std::uint8_t* pixels, int width, int height, bool interlaced,
                     const std::function<void(const std::string&)>& warn);
