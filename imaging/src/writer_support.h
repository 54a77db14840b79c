#pragma once
// Helpers shared by the writers: the checks at the door and little-endian byte output.
#include <cstdint>
#include <string>
#include <vector>

#include "gdi/bitmap.h"
#include "gdi/exceptions.h"
#include "gdi/stream.h"

namespace writer {

// Raises "Cannot write an empty picture" for a picture without pixels and "<format> cannot hold a
// picture of W x H" when either side exceeds maxSide.
void CheckPicture(const TBitmap& picture, int maxSide, const char* format);
// The same with a width and a height limit of their own.
void CheckPicture(const TBitmap& picture, int maxWidth, int maxHeight, const char* format);

// A 24-bit copy of the picture when it is not 24-bit already; else the picture itself.
const TBitmap& TrueColor(const TBitmap& picture, TBitmap& scratch);

class Bytes {
public:
  void U8(std::uint32_t v) { data.push_back(static_cast<std::uint8_t>(v)); }
  void U16(std::uint32_t v) { U8(v & 0xFF); U8((v >> 8) & 0xFF); }
  void U32(std::uint32_t v) { U16(v & 0xFFFF); U16(v >> 16); }
  void Append(const void* p, std::size_t n) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    data.insert(data.end(), b, b + n);
  }
  void Text(const std::string& s) { Append(s.data(), s.size()); }
  void Flush(TStream& stream) const { stream.WriteBuffer(data.data(), static_cast<std::int64_t>(data.size())); }
  std::vector<std::uint8_t> data;
};

}  // namespace writer
