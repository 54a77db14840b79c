#pragma once
// Table-based image data as written: the LZW minimum code size byte, the code stream in data
// sub-blocks of at most 255 bytes, and the zero-length terminator. Two coders behind one base:
// the classic variable-width LZW coder and a dictionary-free coder that sends runs with codes any
// standard GIF decoder reads.
#include <cstdint>
#include <memory>

#include "gdi/stream.h"
#include "gif/gif_option_set.h"

// Values of the image's CodecKind byte: anything other than CodecRLE selects LZW.
enum class TGIFCodecKind : std::uint8_t {
  CodecLZW = 0,
  CodecRLE = 1,
};
using enum TGIFCodecKind;

// The LZW string table of a small frame: (prefix code, pixel) -> code, exact. An open-addressed
// table of up to 16,384 words (64 KiB), each holding key << 12 | code; at most 4,094 strings live in
// it at once, a quarter of the slots, so every search ends at an empty slot after a probe or two. In
// front of it each prefix remembers the string last made from it: a run of one colour is then
// answered without hashing. It is sized to the codes a frame can make: clearing 80 KiB would cost a
// small frame more than coding it. Frames large enough to repay a bigger table use TChildTable.
class THashTable {
public:
  // codes: how many codes the stream can use at most (the first string code plus the pixels,
  // 4096 at most); every code stays below it, every prefix below it or 256.
  explicit THashTable(std::int64_t codes = 4096);
  THashTable(const THashTable&) = delete;
  THashTable& operator=(const THashTable&) = delete;
  void ClearSlots();
  // key = prefix code * 256 + pixel (below 2^20); code below 4096. The key must not be in the table.
  void AddString(std::uint32_t key, int code) {
    std::uint32_t s = SlotOf(key);
    while (Slots[s] != EmptySlot) s = (s + 1) & SlotMask;
    const std::uint32_t c = static_cast<std::uint32_t>(code) & 0xFFF;
    Slots[s] = key << 12 | c;
    Recent[key >> 8] = (key & 0xFF) << 16 | c;
  }
  // The code stored for the key, or -1.
  int LookupString(std::uint32_t key) const {
    const std::uint32_t recent = Recent[key >> 8];
    if (recent >> 16 == (key & 0xFF) && recent != 0) return static_cast<int>(recent & 0xFFFF);
    for (std::uint32_t s = SlotOf(key);; s = (s + 1) & SlotMask) {
      const std::uint32_t v = Slots[s];
      if (v >> 12 == key) return static_cast<int>(v & 0xFFF);
      if (v == EmptySlot) return -1;
    }
  }
  // The coding loop's view, shared with TChildTable: the string's code, or 0 when it has none.
  std::uint32_t Find(std::uint32_t prefix, std::uint32_t pixel) const {
    const int code = LookupString(prefix << 8 | pixel);
    return code < 0 ? 0 : static_cast<std::uint32_t>(code);
  }
  void Add(std::uint32_t prefix, std::uint32_t pixel, int code) { AddString(prefix << 8 | pixel, code); }

private:
  // No key reaches 0xFFFFF (the largest prefix code is 4094), so an all-ones word is never a string.
  static constexpr std::uint32_t EmptySlot = 0xFFFFFFFFu;
  std::uint32_t SlotOf(std::uint32_t key) const { return (key * 0x9E3779B1u) >> SlotShift; }
  std::uint32_t SlotCount;  // a power of two, at least four times the codes
  std::uint32_t SlotMask;
  std::uint32_t SlotShift;  // 32 - log2(SlotCount)
  std::uint32_t RecentCount;
  std::unique_ptr<std::uint32_t[]> Slots;
  // For each prefix: pixel << 16 | code of the string last added with it; 0 when none (no string
  // code is 0).
  std::unique_ptr<std::uint32_t[]> Recent;
};

// The LZW string table of a larger frame: for every pixel value a row of 2-byte codes indexed by
// the prefix code, 0 where no string is. Most pixels of a frame extend a string, so most lookups
// are hits, and each waits for the one before: here a lookup is a single load whose address waits
// only for the prefix (the row follows from the pixel, known ahead), where a hashed search adds a
// multiply, a key compare and often a second probe, with branches the processor cannot foresee.
// The rows take up to 256 x 4,096 codes (2 MiB); a pixel value gets its row, zeroed, when the first
// string ends with it (until then it reads a shared empty row), so colours a frame does not use
// cost nothing. A clear code resets only the entries made since the last one.
class TChildTable {
public:
  // pixelLimit: every pixel is below it (and below 256); codes: as for THashTable.
  TChildTable(int pixelLimit, std::int64_t codes);
  TChildTable(const TChildTable&) = delete;
  TChildTable& operator=(const TChildTable&) = delete;
  // Whether a frame of this many pixels wins back the zeroing of the rows; THashTable serves the
  // others.
  static bool Pays(int pixelLimit, std::int64_t codes, std::int64_t pixels);
  void ClearSlots();
  // The string's code, or 0 when it has none.
  std::uint32_t Find(std::uint32_t prefix, std::uint32_t pixel) const { return Rows[pixel][prefix]; }
  // The string must not be in the table.
  void Add(std::uint32_t prefix, std::uint32_t pixel, int code) {
    std::uint16_t* row = Rows[pixel];
    if (row == EmptyRow) row = OpenRow(pixel);
    row[prefix] = static_cast<std::uint16_t>(code);
    Made[MadeCount++] = static_cast<std::uint32_t>(row - EmptyRow) + prefix;
  }

private:
  static std::uint32_t RowLengthFor(std::int64_t codes);
  static std::uint32_t RowCountFor(int pixelLimit);
  std::uint16_t* OpenRow(std::uint32_t pixel);
  std::uint32_t RowLength;  // every prefix is below it: the codes, and at least 256
  std::uint32_t RowCount;   // one row per pixel value below the limit
  std::unique_ptr<std::uint16_t[]> Slots;  // the empty row, then the rows in the order opened
  std::uint16_t* EmptyRow;
  std::uint16_t* NextRow;
  std::uint16_t* Rows[256];
  // Where each string since the last clear went (at most 4,094 of them).
  std::uint32_t Made[4096];
  std::size_t MadeCount = 0;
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
  // Codes every pixel with the given string table (THashTable or TChildTable).
  template <class Table>
  void CodeStrings(Table& table);

  std::int16_t StringPrefix = 0;
  std::int16_t NextFreeCode = 0;
  // Owned by EncodePixels while it runs, for a frame coded with THashTable; null while a
  // TChildTable serves.
  THashTable* StringTable = nullptr;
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
