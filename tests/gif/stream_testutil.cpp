/*
 * Builds and takes apart GIF image data for the codec tests. EncodeData and DecodeData run the
 * codec's own encoder and decoder over memory streams. WrapAsGIF and GiflibEncode write whole
 * one-frame files, GiflibDecode reads files through giflib with memory callbacks, and ImageDataOf
 * cuts the first frame's image data back out, so data can pass between the two implementations.
 * Reblock, ReadWireCodes, BitPacker and AsImageData all work on the same image data layout: a
 * minimum code size byte, sub-blocks that each start with a length byte, and a zero terminator.
 * The pixel generators are seeded, so one seed always gives the same pixels in a given build.
 */
#include "stream_testutil.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <stdexcept>

#include "gdi/stream.h"
#include "gif/gif_decoder.h"
#include "gif/gif_encoders.h"

namespace streamtest {

Bytes EncodeData(TGIFCodecKind codecKind, int bits, int width, int height, bool interlaced,
                 const Bytes& pixels, int pixelLimit) {
  TMemoryStream out;
  auto encoder = MakeEncoder(codecKind);
  // An empty pixel vector reaches the encoder as a null pointer.
  encoder->EncodeImage(out, bits, width, height, interlaced, pixels.empty() ? nullptr : pixels.data(),
                       pixelLimit);
  return out.Bytes();
}

Bytes DecodeData(const Bytes& data, int width, int height, bool interlaced, std::uint8_t fill,
                 std::vector<std::string>* warnings, std::int64_t* endPosition) {
  TMemoryStream in;
  // Empty data writes nothing, so the decoder sees an empty stream; writing leaves the position at
  // the end, hence the rewind.
  if (!data.empty()) in.Write(data.data(), static_cast<std::int64_t>(data.size()));
  in.SetPosition(0);
  // The buffer is filled first, so any pixel the decoder never writes keeps the fill value and
  // short data shows up in the result.
  Bytes pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill);
  DecodeImageData(in, pixels.data(), width, height, interlaced, [&](const std::string& w) {
    if (warnings) warnings->push_back(w);
  });
  // The stream position after decoding shows how far the decoder read, for example whether it
  // consumed the terminator.
  if (endPosition) *endPosition = in.Position();
  return pixels;
}

// Stores a 16-bit value low byte first, as GIF does: 300 becomes 0x2C, 0x01.
static void PutWord(Bytes& b, int v) {
  b.push_back(static_cast<std::uint8_t>(v & 0xFF));
  b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

Bytes WrapAsGIF(int width, int height, int bits, bool interlaced, const Bytes& imageData) {
  // Zero bits is raised to one, so the table always has at least two entries.
  const int tableBits = std::max(bits, 1);
  Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
  PutWord(b, width);
  PutWord(b, height);
  // The packed field holds the global table flag plus colour resolution and table size, each as
  // tableBits - 1. For bits 3 this gives 0x80 | 0x20 | 0x02 = 0xA2, followed by a table of 8
  // entries.
  b.push_back(static_cast<std::uint8_t>(0x80 | ((tableBits - 1) << 4) | (tableBits - 1)));
  // Background index 0, then a pixel aspect ratio of 0.
  b.push_back(0);
  b.push_back(0);
  const int entries = 1 << tableBits;
  for (int i = 0; i < entries; ++i) {
    // A grey ramp from 0 to 255: with 4 entries the values are 0, 85, 170 and 255.
    const auto v = static_cast<std::uint8_t>(i * 255 / std::max(entries - 1, 1));
    b.insert(b.end(), {v, v, v});
  }
  // An image descriptor at (0, 0) as large as the screen. Its packed byte sets only the interlace
  // flag, so the frame has no local table.
  b.push_back(0x2C);
  PutWord(b, 0);
  PutWord(b, 0);
  PutWord(b, width);
  PutWord(b, height);
  b.push_back(interlaced ? 0x40 : 0x00);
  b.insert(b.end(), imageData.begin(), imageData.end());
  // The GIF trailer byte ends the file.
  b.push_back(0x3B);
  return b;
}

namespace {
struct MemoryReader {
  const Bytes* data;
  std::size_t pos = 0;
};
// giflib's read callback copies at most the bytes left and returns how many it copied, so a read
// past the end returns less than was asked for.
int ReadFromMemory(GifFileType* gif, GifByteType* buffer, int count) {
  auto* r = static_cast<MemoryReader*>(gif->UserData);
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), r->data->size() - r->pos);
  std::memcpy(buffer, r->data->data() + r->pos, n);
  r->pos += n;
  return static_cast<int>(n);
}
// giflib's write callback appends everything and reports the whole count as written.
int WriteToMemory(GifFileType* gif, const GifByteType* buffer, int count) {
  auto* out = static_cast<Bytes*>(gif->UserData);
  out->insert(out->end(), buffer, buffer + count);
  return count;
}
}  // namespace

std::vector<GiflibFrame> GiflibDecode(const Bytes& gif) {
  MemoryReader reader{&gif};
  int error = 0;
  GifFileType* file = DGifOpen(&reader, ReadFromMemory, &error);
  if (!file) throw std::runtime_error(std::string("giflib: ") + GifErrorString(error));
  if (DGifSlurp(file) != GIF_OK) {
    // The error text is copied before DGifCloseFile, because closing releases file.
    const std::string text = GifErrorString(file->Error);
    DGifCloseFile(file, &error);
    throw std::runtime_error("giflib: " + text);
  }
  std::vector<GiflibFrame> frames;
  for (int i = 0; i < file->ImageCount; ++i) {
    const SavedImage& s = file->SavedImages[i];
    GiflibFrame f;
    f.width = s.ImageDesc.Width;
    f.height = s.ImageDesc.Height;
    f.interlaced = s.ImageDesc.Interlace;
    f.pixels.assign(s.RasterBits, s.RasterBits + static_cast<std::size_t>(f.width) * f.height);
    frames.push_back(std::move(f));
  }
  DGifCloseFile(file, &error);
  return frames;
}

static std::vector<int> InterlacedRowOrder(int height) {
  std::vector<int> order;
  // The four GIF interlace passes. A height of 5 gives the rows 0, 4, 2, 1, 3.
  const int first[4] = {0, 4, 2, 1};
  const int step[4] = {8, 8, 4, 2};
  for (int p = 0; p < 4; ++p)
    for (int y = first[p]; y < height; y += step[p]) order.push_back(y);
  return order;
}

Bytes GiflibEncode(int width, int height, int bits, bool interlaced, const Bytes& pixels) {
  Bytes out;
  int error = 0;
  GifFileType* file = EGifOpen(&out, WriteToMemory, &error);
  if (!file) throw std::runtime_error(std::string("giflib: ") + GifErrorString(error));
  // Builds the same grey table as WrapAsGIF, so files from either helper show the same colours.
  const int tableBits = std::max(bits, 1);
  std::vector<GifColorType> colors(static_cast<std::size_t>(1) << tableBits);
  for (std::size_t i = 0; i < colors.size(); ++i) {
    const auto v = static_cast<GifByteType>(i * 255 / std::max<std::size_t>(colors.size() - 1, 1));
    colors[i] = {v, v, v};
  }
  ColorMapObject* map = GifMakeMapObject(static_cast<int>(colors.size()), colors.data());
  // Short-circuiting means no image descriptor is written after a failed screen descriptor.
  bool ok = EGifPutScreenDesc(file, width, height, tableBits, 0, map) == GIF_OK &&
            EGifPutImageDesc(file, 0, 0, width, height, interlaced, nullptr) == GIF_OK;
  std::vector<int> rows;
  // EGifPutLine writes rows in the order it receives them, so an interlaced frame is fed in pass
  // order.
  if (interlaced) {
    rows = InterlacedRowOrder(height);
  } else {
    for (int y = 0; y < height; ++y) rows.push_back(y);
  }
  Bytes line(static_cast<std::size_t>(width));
  for (int y : rows) {
    // After a failed line no more lines are written, but the map is still freed and the file still
    // closed below.
    if (!ok) break;
    std::memcpy(line.data(), pixels.data() + static_cast<std::size_t>(y) * width, line.size());
    ok = EGifPutLine(file, line.data(), width) == GIF_OK;
  }
  GifFreeMapObject(map);
  // EGifCloseFile runs even when an earlier step failed, so giflib's handle is released before the
  // throw.
  if (EGifCloseFile(file, &error) != GIF_OK || !ok) throw std::runtime_error("giflib could not encode");
  return out;
}

Bytes ImageDataOf(const Bytes& gif) {
  // The 6-byte signature and the 7-byte logical screen descriptor come first.
  std::size_t p = 13;
  if (gif.size() < p) throw std::runtime_error("short GIF");
  // A table of size field n takes 3 · 2^(n+1) bytes: n = 2 skips 24 bytes.
  if (gif[10] & 0x80) p += 3u * (2u << (gif[10] & 7));
  while (p < gif.size() && gif[p] == 0x21) {  // extensions: label, then sub-blocks
    // Skips the introducer and the label, then each sub-block by its length up to the zero block,
    // and finally the zero block itself.
    p += 2;
    while (p < gif.size() && gif[p] != 0) p += gif[p] + 1u;
    ++p;
  }
  if (p >= gif.size() || gif[p] != 0x2C) throw std::runtime_error("no image descriptor");
  // The packed byte follows the separator and four 16-bit words, which is offset 9 of the
  // descriptor.
  const std::uint8_t flags = gif[p + 9];
  p += 10;
  if (flags & 0x80) p += 3u * (2u << (flags & 7));
  const std::size_t start = p;
  ++p;  // code size
  while (p < gif.size() && gif[p] != 0) p += gif[p] + 1u;
  // The range ends just after the terminator, or at the end of the file when the data is cut
  // short.
  return Bytes(gif.begin() + static_cast<std::ptrdiff_t>(start),
               gif.begin() + static_cast<std::ptrdiff_t>(std::min(p + 1, gif.size())));
}

// Joins the payloads of all sub-blocks, skipping the code size byte at index 0, then cuts them
// again: 300 payload bytes with blockSize 100 give three blocks of 100. An empty payload gives
// only the code size byte and the terminator. Lengths are stored in one byte, so only blockSize
// values from 1 to 255 give well-formed data.
Bytes Reblock(const Bytes& imageData, int blockSize) {
  Bytes payload;
  std::size_t p = 1;
  while (p < imageData.size() && imageData[p] != 0) {
    const std::size_t n = imageData[p];
    payload.insert(payload.end(), imageData.begin() + static_cast<std::ptrdiff_t>(p + 1),
                   imageData.begin() + static_cast<std::ptrdiff_t>(p + 1 + n));
    p += n + 1;
  }
  Bytes out = {imageData[0]};
  for (std::size_t i = 0; i < payload.size(); i += static_cast<std::size_t>(blockSize)) {
    const std::size_t n = std::min(payload.size() - i, static_cast<std::size_t>(blockSize));
    out.push_back(static_cast<std::uint8_t>(n));
    out.insert(out.end(), payload.begin() + static_cast<std::ptrdiff_t>(i),
               payload.begin() + static_cast<std::ptrdiff_t>(i + n));
  }
  out.push_back(0);
  return out;
}

// Reads codes lowest bit first, beginning with width minSize + 1. A clear code resets width and
// table, the end code stops, and the first code after a clear adds no entry. Each later code adds
// one entry, and the width grows once the next free code reaches 1 << width. With minSize 2: clear
// is 4, end is 5, width is 3 and next is 6. The second code after a clear makes next 7, the third
// makes it 8, and from then on codes are 4 bits wide.
std::vector<WireCode> ReadWireCodes(const Bytes& imageData) {
  Bytes payload;
  std::size_t p = 1;
  while (p < imageData.size() && imageData[p] != 0) {
    const std::size_t n = imageData[p];
    payload.insert(payload.end(), imageData.begin() + static_cast<std::ptrdiff_t>(p + 1),
                   imageData.begin() + static_cast<std::ptrdiff_t>(p + 1 + n));
    p += n + 1;
  }
  const int minSize = imageData[0];
  const int clear = 1 << minSize;
  const int end = clear + 1;
  int width = minSize + 1;
  int next = clear + 2;
  bool afterClear = true;
  std::vector<WireCode> codes;
  std::size_t bit = 0;
  // Stops when fewer than width bits remain, so padding bits in the last byte are never read as a
  // code.
  while (bit + static_cast<std::size_t>(width) <= payload.size() * 8) {
    int code = 0;
    for (int i = 0; i < width; ++i, ++bit)
      if (payload[bit / 8] & (1u << (bit % 8))) code |= 1 << i;
    // tableSize is recorded before this code updates the table.
    codes.push_back({code, width, next});
    if (code == clear) {
      width = minSize + 1;
      next = clear + 2;
      afterClear = true;
      continue;
    }
    if (code == end) break;
    if (afterClear) {
      afterClear = false;
      continue;
    }
    // Once the table holds 4096 entries it stops growing and the width stays at 12 until a clear
    // code.
    if (next < 4096) {
      ++next;
      if (next == (1 << width) && width < 12) ++width;
    }
  }
  return codes;
}

// Places the code above the pending bits and sends out each complete byte. After Put(4, 3) and
// Put(1, 3) the buffer holds 4 | 1 << 3 = 12 in 6 bits, and no byte has been sent yet.
void BitPacker::Put(int code, int width) {
  buffer_ |= static_cast<std::uint32_t>(code) << count_;
  count_ += width;
  while (count_ >= 8) {
    bytes_.push_back(static_cast<std::uint8_t>(buffer_));
    buffer_ >>= 8;
    count_ -= 8;
  }
}

Bytes BitPacker::Finish() {
  // Works on a copy, so the packer is left as it was.
  Bytes out = bytes_;
  if (count_ > 0) out.push_back(static_cast<std::uint8_t>(buffer_));
  return out;
}

// An empty payload gives the code size alone, plus the terminator when one is asked for; leaving
// the terminator out produces truncated data.
Bytes AsImageData(int minCodeSize, const Bytes& payload, bool terminator) {
  Bytes out = {static_cast<std::uint8_t>(minCodeSize)};
  for (std::size_t i = 0; i < payload.size(); i += 255) {
    const std::size_t n = std::min<std::size_t>(payload.size() - i, 255);
    out.push_back(static_cast<std::uint8_t>(n));
    out.insert(out.end(), payload.begin() + static_cast<std::ptrdiff_t>(i),
               payload.begin() + static_cast<std::ptrdiff_t>(i + n));
  }
  if (terminator) out.push_back(0);
  return out;
}

Bytes NaturalPixels(int width, int height, int limit, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> noise(-2, 2);
  Bytes out(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // base rises along x and y and is folded into a triangle wave below limit. With limit 4, a
      // base of 5 becomes 2 · 4 - 1 - 5 = 2, so neighbouring pixels differ by small steps.
      const int base = (x * 3 + y * 2 + (x * y) / 97) % (limit * 2);
      int v = base < limit ? base : 2 * limit - 1 - base;
      // Noise of up to ±2 is clamped, so every value stays within 0 to limit - 1.
      v = std::clamp(v + noise(rng), 0, limit - 1);
      out[static_cast<std::size_t>(y) * width + x] = static_cast<std::uint8_t>(v);
    }
  return out;
}

Bytes RandomPixels(std::size_t count, int limit, std::uint32_t seed) {
  std::mt19937 rng(seed);
  // Each value is drawn uniformly from 0 to limit - 1.
  std::uniform_int_distribution<int> pick(0, limit - 1);
  Bytes out(count);
  for (auto& b : out) b = static_cast<std::uint8_t>(pick(rng));
  return out;
}

std::string TempDir(const std::string& name) {
  // Removes what was there and creates the folder again, so it always starts empty.
  const std::filesystem::path dir = std::filesystem::path(TARNIVO_TEST_TMP) / ("stream-" + name);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

}  // namespace streamtest
