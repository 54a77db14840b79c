#pragma once
// Small routines the whole codec shares: its exception class, exact stream transfers, data
// sub-blocks of text, bit counts and row sizes, the web-safe palette and the drawing-interface check.
#include <cstdint>
#include <string>
#include <vector>

#include "gdi/bitmap.h"
#include "gdi/exceptions.h"
#include "gdi/palette.h"
#include "gdi/stream.h"
#include "gif/gif_messages.h"

class GIFException : public EInvalidGraphic {
public:
  using EInvalidGraphic::EInvalidGraphic;
};

[[noreturn]] void RaiseGIFError(const std::string& message);

// Reads exactly count bytes; "Premature end of data" when the stream has fewer (those that were
// there are in the buffer, and the stream stands after them).
void ReadExactly(TStream& stream, void* buffer, std::int64_t count);
void PutByte(TStream& stream, std::uint8_t value);
// One byte; at the end of the stream this raises "Premature end of data" rather than making up a byte.
std::uint8_t TakeByte(TStream& stream);

// Lines as data sub-blocks of at most 255 bytes each, ended by a 0x00 byte.
void WriteSubBlockText(TStream& stream, const std::vector<std::string>& lines);
// Replaces lines by the data sub-blocks read: each sub-block becomes a line, cut at its first 0x00.
void ReadSubBlockText(TStream& stream, std::vector<std::string>& lines);

// 0 for 0 colours, else the smallest b >= 1 with 2^b >= count.
int BitsForColors(int count);
// (pixels * bitsPerPixel + alignment - 1) rounded down to a multiple of alignment, in bytes.
std::int64_t AlignedRowBytes(std::int64_t pixels, int bitsPerPixel, int alignment);

// A new 216-entry palette: entry r*36 + g*6 + b holds (r*51, g*51, b*51). The caller owns it.
HPALETTE WebSafePalette();

// Passes a non-zero result through; 0 raises EOutOfResources ("Out of system resources").
std::uintptr_t RequireGDIHandle(std::uintptr_t value);

TPixelFormat PixelFormatOf(const TBitmap& bitmap);
void ChangePixelFormat(TBitmap& bitmap, TPixelFormat format);
