#pragma once
// Table-based image data as written: the LZW minimum code size byte, the code stream in data
// sub-blocks of at most 255 bytes, and the zero-length terminator. Two coders behind one base:
// the classic variable-width LZW coder and a dictionary-free coder that sends runs with codes any
// standard GIF decoder reads.
#include <cstdint>
#include <memory>
#include <vector>

#include "gdi/stream.h"
#include "gif/gif_option_set.h"

// Values of the image's CodecKind byte: anything other than CodecRLE selects LZW.
enum class TGIFCodecKind : std::uint8_t {
  CodecLZW = 0,
  CodecRLE = 1,
};
using enum TGIFCodecKind;

// The LZW string table: (prefix code, pixel) -> code. An exact direct map of 4096 x 256 entries,
// so a lookup is one load and no input can make a search run on; clearing touches only the keys
// added since the last clear. The 2 MB of slots are kept for the thread's next table once this one
// is done (and cleared), so coding many frames does not pay for a fresh zeroed block each time.
class THashTable {
public:
  THashTable();
  ~THashTable();
  THashTable(const THashTable&) = delete;
  THashTable& operator=(const THashTable&) = delete;
  void ClearSlots();
  // key = prefix code * 256 + pixel (below 2^20); code below 4096.
  void AddString(std::uint32_t key, int code);
  // The code stored for the key, or -1.
  int LookupString(std::uint32_t key) const {
    const std::uint16_t v = Slots[SlotOf(key)];
    return v == 0 ? -1 : v;
  }

private:
  static constexpr std::size_t SlotCount = std::size_t{4096} * 256;
  // Pixel-major: a run of one colour looks up neighbouring prefix codes, which then share cache
  // lines instead of lying 512 bytes apart.
  static std::uint32_t SlotOf(std::uint32_t key) { return ((key & 0xFF) << 12) | (key >> 8); }
  struct FreeDeleter { void operator()(std::uint16_t* p) const; };
  // 0 marks an empty slot: every table code is at least 6.
  std::unique_ptr<std::uint16_t[], FreeDeleter> Slots;
  std::vector<std::uint32_t> UsedKeys;
};

// A stream that only gathers data sub-blocks for another stream; reading, seeking and (here)
// writing raise "Invalid stream operation".
class TGIFStream : public TStream {
public:
  explicit TGIFStream(TStream& target) : TargetStream(&target) {}
  std::int64_t Read(void* buffer, std::int64_t count) override;
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;

protected:
  TStream* TargetStream;  // not owned
  std::uint8_t BlockBuffer[256] = {};  // [0] the length, [1..255] the data
  std::int32_t BlockFill = 1;          // next free position, 1 when empty
};

// Cuts whatever is written into sub-blocks of 255 bytes; the last, partial block goes out with
// FlushBlock.
class TGIFWriter : public TGIFStream {
public:
  explicit TGIFWriter(TStream& target) : TGIFStream(target) {}
  // Writes a pending partial block; a failure here is dropped (use FlushBlock to see it).
  ~TGIFWriter() override;
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  void FlushBlock();
  void AppendByte(std::uint8_t value) {
    HasPending = true;
    BlockBuffer[BlockFill++] = value;
    if (BlockFill == 256) FlushBlock();
  }
  bool HasPending = false;
};

class TGIFEncoder {
public:
  virtual ~TGIFEncoder() = default;
  // Writes the whole image data of one frame. bits is the colour table's bit count (raised to the
  // minimum code size 2); every pixel must be below pixelLimit ("Color not in color table").
  void EncodeImage(TStream& target, int bits, int rowLength, int rowCount, bool interlaced,
                   const std::uint8_t* pixels, int pixelLimit);

protected:
  virtual void EmitCode(int code);
  virtual void RestartTable();
  virtual void EncodePixels() = 0;
  // Moves the pixel walk on; false when every pixel has been taken.
  bool NextPixel() {
    if (--RowRemaining > 0) return true;
    return InterlacedWalk && NextInterlacedRow();
  }
  // Reads the pixel under the cursor and advances; refuses one not below PixelLimit.
  int TakePixel() {
    const int c = PixelSource[PixelCursor++];
    if (c >= PixelLimit) RefusePixel();
    return c;
  }
  bool NextInterlacedRow();
  [[noreturn]] static void RefusePixel();
  static int LargestCode(int width) { return static_cast<std::int16_t>((1 << width) - 1); }

  std::int32_t PixelLimit = 0;
  std::uint8_t MinCodeSize = 0;
  TStream* Target = nullptr;  // not owned
  std::int32_t RowLength = 0;
  std::int32_t RowCount = 0;
  bool InterlacedWalk = false;
  const std::uint8_t* PixelSource = nullptr;  // not owned
  TGIFWriter* BlockWriter = nullptr;  // owned by EncodeImage while it runs
  std::uint32_t BitBuffer = 0;
  std::int32_t BitCount = 0;
  bool TableReset = false;
  std::int32_t CodeWidth = 0;
  std::int32_t StartWidth = 0;
  std::int16_t WidthLimit = 0;
  std::int16_t ResetCode = 0;
  std::int16_t StopCode = 0;
  std::int16_t FirstStringCode = 0;
  std::int64_t PixelCursor = 0;   // index into PixelSource
  std::int64_t RowRemaining = 0;  // the whole frame when not interlaced, so 64-bit
  std::int32_t CurrentRow = 0;
  std::int32_t CurrentPass = 0;
};

class TLZWEncoder : public TGIFEncoder {
protected:
  void EmitCode(int code) override;
  void RestartTable() override;
  void EncodePixels() override;

  std::int16_t StringPrefix = 0;
  std::int16_t NextFreeCode = 0;
  THashTable* StringTable = nullptr;  // owned by EncodePixels while it runs
};

// Sends runs of equal pixels as growing run codes that a standard decoder builds itself, counting
// codes instead of keeping a table.
class TRLEEncoder : public TGIFEncoder {
protected:
  void RestartTable() override;
  void EncodePixels() override;

private:
  void EmitRunCode(int code);
  void OpenBudget();
  void CloseBudget();
  void SendRunAfterClear(std::int64_t count);
  void SendRunPlainOrRestart(std::int64_t count);
  void SendRunFromTable(std::int64_t count);
  void SendRun(std::int64_t count);

  std::int32_t CodeBudget = 0;
  std::int32_t WidenAtStart = 0;
  std::int32_t ClearAfterStart = 0;
  std::int32_t RunPixel = 0;
  std::int32_t LongestRun = 0;
  std::int32_t LongestRunPixel = 0;
  std::int32_t CodesSinceClear = 0;
  std::int32_t ClearAfter = 0;
  std::int32_t WidenAt = 0;
};

// Integer square root (rounded down) and the number of codes a run of count pixels takes when its
// run codes grow one by one up to n pixels; shared with the tests.
std::int64_t IntSqrt(std::int64_t x);
std::int64_t RunCodesNeeded(std::int64_t count, std::int64_t n);

// The encoder the image's CodecKind selects (LZW for every value but CodecRLE).
std::unique_ptr<TGIFEncoder> MakeEncoder(TGIFCodecKind codecKind);
