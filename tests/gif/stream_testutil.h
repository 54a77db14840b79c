#pragma once
// Helpers for the image-data and extension tests: encoding to bytes, a minimal GIF file around
// image data, giflib as the independent decoder and encoder, and a plain reading of a code stream.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gif/gif_encoders.h"

namespace streamtest {

using Bytes = std::vector<std::uint8_t>;

// Image data (code size byte, sub-blocks, terminator) from our encoder of the given kind.
Bytes EncodeData(TGIFCodecKind codecKind, int bits, int width, int height, bool interlaced,
                 const Bytes& pixels, int pixelLimit);
// Decodes image data with our decoder into a buffer filled with fill first; warnings are collected.
Bytes DecodeData(const Bytes& data, int width, int height, bool interlaced, std::uint8_t fill = 0,
                 std::vector<std::string>* warnings = nullptr, std::int64_t* endPosition = nullptr);

// A one-frame GIF89a: screen = frame, a global table of 2^max(bits,1) grey entries, the given image
// data, the trailer.
Bytes WrapAsGIF(int width, int height, int bits, bool interlaced, const Bytes& imageData);

struct GiflibFrame {
  int width = 0;
  int height = 0;
  bool interlaced = false;
  Bytes pixels;  // natural row order
};
// Decodes a whole GIF held in memory with giflib (DGifOpen with a memory reader + DGifSlurp);
// throws std::runtime_error with giflib's error text when it refuses the data.
std::vector<GiflibFrame> GiflibDecode(const Bytes& gif);
// A one-frame GIF written by giflib (EGifOpen with a memory writer, EGifPutLine).
Bytes GiflibEncode(int width, int height, int bits, bool interlaced, const Bytes& pixels);
// The image data block (code size byte .. terminator) of the first frame of a GIF file.
Bytes ImageDataOf(const Bytes& gif);

// Re-cuts image data into sub-blocks of at most blockSize bytes.
Bytes Reblock(const Bytes& imageData, int blockSize);

// A plain LZW code-stream reading that follows a standard decoder's table size and width, so that
// tests can look at the codes on the wire.
struct WireCode {
  int code;
  int width;
  int tableSize;  // the decoder's next free code when this code was read
};
std::vector<WireCode> ReadWireCodes(const Bytes& imageData);

// LZW codes packed lowest bit first, for building damaged data by hand.
class BitPacker {
public:
  void Put(int code, int width);
  Bytes Finish();  // the bytes, last one padded with zero bits
private:
  Bytes bytes_;
  std::uint32_t buffer_ = 0;
  int count_ = 0;
};
// Code size byte, the payload as sub-blocks of up to 255 bytes, and a terminator (when wanted).
Bytes AsImageData(int minCodeSize, const Bytes& payload, bool terminator = true);

// Pixels of a w x h frame below limit: a smooth gradient with noise, as natural content gives.
Bytes NaturalPixels(int width, int height, int limit, std::uint32_t seed);
Bytes RandomPixels(std::size_t count, int limit, std::uint32_t seed);

std::string TempDir(const std::string& name);

}  // namespace streamtest
