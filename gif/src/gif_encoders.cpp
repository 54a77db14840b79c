// The LZW and dictionary-free image-data encoders and the sub-block writer they share.
#include "gif/gif_encoders.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>

#include "gdi/exceptions.h"
#include "gif/gif_support.h"

// --- string table -------------------------------------------------------------------------------

THashTable::THashTable(std::int64_t codes) {
  const auto strings = static_cast<std::uint32_t>(std::clamp<std::int64_t>(codes, 1, 4096));
  // A prefix is a code or, before any string, a pixel: up to 255 even when the codes are fewer.
  RecentCount = std::max<std::uint32_t>(strings, 256);
  SlotShift = 32 - 6;  // 64 slots at the least
  while (SlotShift > 32 - 14 && (std::uint32_t{1} << (32 - SlotShift)) < 4 * strings) --SlotShift;
  SlotCount = std::uint32_t{1} << (32 - SlotShift);
  SlotMask = SlotCount - 1;
  Slots.reset(new std::uint32_t[SlotCount]);
  Recent.reset(new std::uint32_t[RecentCount]);
  ClearSlots();
}

void THashTable::ClearSlots() {
  std::memset(Slots.get(), 0xFF, SlotCount * sizeof(std::uint32_t));
  std::memset(Recent.get(), 0, RecentCount * sizeof(std::uint32_t));
}

std::uint32_t TChildTable::RowLengthFor(std::int64_t codes) {
  return static_cast<std::uint32_t>(std::clamp<std::int64_t>(codes, 256, 4096));
}

std::uint32_t TChildTable::RowCountFor(int pixelLimit) {
  return static_cast<std::uint32_t>(std::clamp(pixelLimit, 1, 256));
}

bool TChildTable::Pays(int pixelLimit, std::int64_t codes, std::int64_t pixels) {
  // Judged by the rows a frame could open, all of them. Measured on pieces cut from the
  // conversion's frames, the rows win well below this (such frames open few rows); on noise that
  // uses every colour the hashed table wins up to some 64 entries a pixel.
  constexpr std::int64_t kEntriesPerPixel = 96;
  return std::int64_t{RowCountFor(pixelLimit)} * RowLengthFor(codes) <= kEntriesPerPixel * pixels;
}

TChildTable::TChildTable(int pixelLimit, std::int64_t codes)
    : RowLength(RowLengthFor(codes)), RowCount(RowCountFor(pixelLimit)) {
  // Left as they come: each row is zeroed when it is opened.
  Slots.reset(new std::uint16_t[std::size_t{RowCount + 1} * RowLength]);
  EmptyRow = Slots.get();
  std::memset(EmptyRow, 0, RowLength * sizeof(std::uint16_t));
  NextRow = EmptyRow + RowLength;
  std::fill(std::begin(Rows), std::end(Rows), EmptyRow);
}

std::uint16_t* TChildTable::OpenRow(std::uint32_t pixel) {
  std::uint16_t* row = NextRow;
  NextRow += RowLength;
  std::memset(row, 0, RowLength * sizeof(std::uint16_t));
  Rows[pixel] = row;
  return row;
}

void TChildTable::ClearSlots() {
  for (std::size_t k = 0; k < MadeCount; ++k) EmptyRow[Made[k]] = 0;
  MadeCount = 0;
}

// --- sub-block streams --------------------------------------------------------------------------

std::int64_t TGIFStream::Read(void*, std::int64_t) { throw Exception(gifmsg::InvalidStreamOperation); }
std::int64_t TGIFStream::Write(const void*, std::int64_t) { throw Exception(gifmsg::InvalidStreamOperation); }
std::int64_t TGIFStream::Seek(std::int64_t, TSeekOrigin) { throw Exception(gifmsg::InvalidStreamOperation); }

TGIFWriter::~TGIFWriter() {
  if (!HasPending) return;
  try {
    FlushBlock();
  } catch (...) {
    // A destructor must not throw; the encoder flushes explicitly wherever the failure matters.
  }
}

std::int64_t TGIFWriter::Write(const void* buffer, std::int64_t count) {
  HasPending = true;
  const auto* data = static_cast<const std::uint8_t*>(buffer);
  std::int64_t left = count;
  while (left > 0) {
    const std::int64_t room = 256 - BlockFill;
    const std::int64_t n = std::min(left, room);
    std::memcpy(BlockBuffer + BlockFill, data, static_cast<std::size_t>(n));
    BlockFill += static_cast<std::int32_t>(n);
    data += n;
    left -= n;
    if (BlockFill == 256) FlushBlock();
  }
  return count;
}

void TGIFWriter::FlushBlock() {
  if (BlockFill > 1) {
    BlockBuffer[0] = static_cast<std::uint8_t>(BlockFill - 1);
    TargetStream->WriteBuffer(BlockBuffer, BlockFill);
  }
  // An empty block is never written: the terminator alone ends the data.
  BlockFill = 1;
  HasPending = false;
}

// --- the encoder base ---------------------------------------------------------------------------

void TGIFEncoder::EncodeImage(TStream& target, int bits, int rowLength, int rowCount, bool interlaced,
                              const std::uint8_t* pixels, int pixelLimit) {
  Target = &target;
  RowLength = rowLength;
  RowCount = rowCount;
  InterlacedWalk = interlaced;
  PixelSource = pixels;
  PixelLimit = pixelLimit;
  // Pixels are bytes, so 8 bits always suffice; GIF needs at least 2.
  MinCodeSize = static_cast<std::uint8_t>(std::clamp(bits, 2, 8));

  StartWidth = MinCodeSize + 1;
  PutByte(target, MinCodeSize);

  CodeWidth = StartWidth;
  WidthLimit = static_cast<std::int16_t>(LargestCode(StartWidth));
  ResetCode = static_cast<std::int16_t>(1 << MinCodeSize);
  StopCode = static_cast<std::int16_t>(ResetCode + 1);
  FirstStringCode = static_cast<std::int16_t>(ResetCode + 2);

  BitBuffer = 0;
  BitCount = 0;
  RowRemaining = interlaced ? std::int64_t{rowLength}
                            : std::int64_t{rowLength} * std::int64_t{rowCount};
  CurrentRow = 0;
  CurrentPass = 0;
  PixelCursor = 0;

  TGIFWriter writer(target);
  BlockWriter = &writer;
  try {
    if (pixels != nullptr && rowCount > 0 && rowLength > 0) EncodePixels();
    EmitCode(StopCode);
  } catch (...) {
    // What was coded before the failure still reaches the target; no terminator follows.
    BlockWriter = nullptr;
    try {
      writer.FlushBlock();
    } catch (...) {
      // The first failure is the one to report.
    }
    throw;
  }
  BlockWriter = nullptr;
  writer.FlushBlock();
  PutByte(target, 0);
}

void TGIFEncoder::EmitCode(int code) {
  if (BitCount > 0)
    BitBuffer = (static_cast<std::uint32_t>(code) << BitCount) | (BitBuffer & ((1u << BitCount) - 1));
  else
    BitBuffer = static_cast<std::uint32_t>(code);
  BitCount += CodeWidth;
  while (BitCount >= 8) {
    BlockWriter->AppendByte(static_cast<std::uint8_t>(BitBuffer));
    BitBuffer >>= 8;
    BitCount -= 8;
  }
  if (code == StopCode) {
    while (BitCount > 0) {
      BlockWriter->AppendByte(static_cast<std::uint8_t>(BitBuffer));
      BitBuffer >>= 8;
      BitCount -= 8;
    }
    BitCount = 0;
  }
}

void TGIFEncoder::RestartTable() {
  TableReset = true;
  // Sent at the width in force before the reset, as a decoder expects it.
  EmitCode(ResetCode);
}

bool TGIFEncoder::NextInterlacedRow() {
  static constexpr int kStep[4] = {8, 8, 4, 2};
  static constexpr int kFirst[4] = {0, 4, 2, 1};
  RowRemaining = RowLength;
  CurrentRow += kStep[CurrentPass];
  while (CurrentRow >= RowCount && CurrentPass < 3) {
    ++CurrentPass;
    CurrentRow = kFirst[CurrentPass];
  }
  if (CurrentRow >= RowCount) return false;
  PixelCursor = std::int64_t{CurrentRow} * RowLength;
  return true;
}

void TGIFEncoder::RefusePixel() { RaiseGIFError(gifmsg::ColorNotInTable); }

// --- LZW ----------------------------------------------------------------------------------------

void TLZWEncoder::EmitCode(int code) {
  TGIFEncoder::EmitCode(code);
  if (NextFreeCode > WidthLimit || TableReset) {
    if (TableReset) {
      CodeWidth = StartWidth;
      WidthLimit = static_cast<std::int16_t>(LargestCode(StartWidth));
      TableReset = false;
    } else {
      ++CodeWidth;
      // At 12 bits the limit lies beyond every code, so the width stops growing there.
      WidthLimit = static_cast<std::int16_t>(CodeWidth == 12 ? 4096 : LargestCode(CodeWidth));
    }
  }
}

void TLZWEncoder::RestartTable() {
  TGIFEncoder::RestartTable();
  if (StringTable) StringTable->ClearSlots();
  NextFreeCode = FirstStringCode;
}

namespace {

// The code stream of one EncodePixels: codes gather in a 64-bit word whose low eight bytes are
// stored after every code, the position moving on by the bytes completed (no branch on when a
// word is full); the buffer goes to the sub-block writer in one piece when it fills. The writer so
// sees the same bytes as with one call per byte. The buffer lies outside the packer, so that its
// stores cannot touch the packer's own state, which then stays in registers.
class CodePacker {
public:
  static constexpr int kBufferSize = 4096;
  // Room for the eight bytes stored at the last position before a flush.
  using Buffer = std::uint8_t[kBufferSize + 8];

  CodePacker(TGIFWriter& writer, Buffer& buffer, std::uint32_t bits, int count)
      : Writer(writer), Start(buffer), Out(buffer), Bits(bits), Count(count) {}

  void Put(std::uint32_t code, int width) {
    Bits |= static_cast<std::uint64_t>(code) << Count;
    Count += width;
    std::memcpy(Out, &Bits, sizeof Bits);
    const int bytes = Count >> 3;
    Out += bytes;
    Bits >>= 8 * bytes;
    Count &= 7;
    if (Out >= Start + kBufferSize) Flush();
  }
  // Hands every whole byte to the writer; fewer than 8 bits stay, returned through the arguments.
  void Drain(std::uint32_t& bits, std::int32_t& count) {
    while (Count >= 8) {
      *Out++ = static_cast<std::uint8_t>(Bits);
      Bits >>= 8;
      Count -= 8;
    }
    Flush();
    bits = static_cast<std::uint32_t>(Bits);
    count = Count;
  }

private:
  void Flush() {
    if (Out > Start) Writer.Write(Start, Out - Start);
    Out = Start;
  }
  TGIFWriter& Writer;
  std::uint8_t* const Start;
  std::uint8_t* Out;
  std::uint64_t Bits;
  int Count;
};

}  // namespace

void TLZWEncoder::EncodePixels() {
  const std::int64_t pixels = std::int64_t{RowLength} * RowCount;
  // The first pixel makes no string; every further one at most one.
  const std::int64_t codes = std::int64_t{FirstStringCode} + pixels;
  if (TChildTable::Pays(PixelLimit, codes, pixels)) {
    TChildTable table(PixelLimit, codes);
    CodeStrings(table);
    return;
  }
  THashTable table(codes);
  StringTable = &table;
  try {
    CodeStrings(table);
  } catch (...) {
    StringTable = nullptr;
    throw;
  }
  StringTable = nullptr;
}

template <class Table>
void TLZWEncoder::CodeStrings(Table& table) {
  // The walk keeps its state in locals (the base EmitCode and RestartTable would go through the
  // virtual slots and a byte at a time); the fields get it back before the end code or a failure.
  CodePacker::Buffer buffer;
  CodePacker packer(*BlockWriter, buffer, BitBuffer & ((1u << BitCount) - 1), BitCount);
  int width = CodeWidth;
  int widthLimit = WidthLimit;
  // A pixel prefix can exceed the width when the limit lies beyond the clear code; only its low
  // bits count, as when each code is masked into the bit buffer one by one.
  std::uint32_t widthMask = (1u << width) - 1;
  int next = 0;
  const int resetCode = ResetCode, startWidth = StartWidth, firstString = FirstStringCode;
  const auto restart = [&] {
    packer.Put(static_cast<std::uint32_t>(resetCode), width);
    width = startWidth;
    widthLimit = LargestCode(startWidth);
    widthMask = (1u << width) - 1;
    table.ClearSlots();
    next = firstString;
  };
  // Grows the width after a code has gone out while the next free code lies beyond it.
  const auto emit = [&](std::uint32_t code) {
    packer.Put(code & widthMask, width);
    if (next > widthLimit) {
      ++width;
      // At 12 bits the limit lies beyond every code, so the width stops growing there.
      widthLimit = width == 12 ? 4096 : LargestCode(width);
      widthMask = (1u << width) - 1;
    }
  };
  const auto settle = [&](std::uint32_t prefix) {
    packer.Drain(BitBuffer, BitCount);
    CodeWidth = width;
    WidthLimit = static_cast<std::int16_t>(widthLimit);
    NextFreeCode = static_cast<std::int16_t>(next);
    StringPrefix = static_cast<std::int16_t>(prefix);
    TableReset = false;
  };

  const auto limit = static_cast<std::uint32_t>(std::max(PixelLimit, 0));
  restart();
  PixelCursor = 0;
  std::uint32_t prefix = PixelSource[0];
  if (prefix >= limit) {
    settle(prefix);
    RefusePixel();
  }
  // The pixels come in stretches that lie side by side in memory: the whole frame, or one row of
  // the interlaced walk. The string matched so far runs on from one stretch into the next.
  std::int64_t stretchStart = 1;
  std::int64_t stretchEnd = InterlacedWalk ? RowLength : std::int64_t{RowLength} * RowCount;
  for (;;) {
    const std::uint8_t* p = PixelSource + stretchStart;
    const std::uint8_t* const end = PixelSource + stretchEnd;
    for (; p < end; ++p) {
      const std::uint32_t c = *p;
      if (c >= limit) {
        PixelCursor = p - PixelSource + 1;
        settle(prefix);
        RefusePixel();
      }
      const std::uint32_t found = table.Find(prefix, c);
      if (found != 0) {
        prefix = found;
        continue;
      }
      emit(prefix);
      if (next < 4095) {
        table.Add(prefix, c, next);
        ++next;
      } else {
        // Code 4095 is never given to a string: the table starts again instead.
        restart();
      }
      prefix = c;
    }
    if (!InterlacedWalk) break;
    // The walk's own row order; RowRemaining counts down the row just taken.
    PixelCursor = stretchEnd;
    RowRemaining = 1;
    if (!NextPixel()) break;
    stretchStart = PixelCursor;
    stretchEnd = PixelCursor + RowLength;
  }
  PixelCursor = InterlacedWalk ? PixelCursor : stretchEnd;
  emit(prefix);
  settle(prefix);
}

// --- dictionary-free runs -----------------------------------------------------------------------

std::int64_t IntSqrt(std::int64_t x) {
  if (x < 2) return x;
  std::int64_t r = 1;
  std::int64_t t = x;
  while (t > 0) {
    t /= 4;
    r *= 2;
  }
  for (;;) {
    const std::int64_t a = (x / r + r) / 2;
    if (a == r || a == r + 1) return r;
    r = a;
  }
}

std::int64_t RunCodesNeeded(std::int64_t count, std::int64_t n) {
  std::int64_t codes = 0;
  const std::int64_t full = n * (n + 1) / 2;
  if (full > 0 && count >= full) {
    codes += (count / full) * n;
    count %= full;
  }
  if (count > 0) {
    std::int64_t b = IntSqrt(count);
    while (b > 0 && b * (b + 1) >= 2 * count) --b;
    while (b * (b + 1) < 2 * count) ++b;
    codes += b;
  }
  return codes;
}

void TRLEEncoder::RestartTable() {
  WidenAt = WidenAtStart;
  ClearAfter = ClearAfterStart;
  CodesSinceClear = 0;
  LongestRun = 0;
  TGIFEncoder::RestartTable();
  CodeWidth = StartWidth;
}

void TRLEEncoder::EmitRunCode(int code) {
  TableReset = false;
  EmitCode(code);
  ++CodesSinceClear;
  if (CodesSinceClear >= WidenAt) {
    ++CodeWidth;
    WidenAt += 1 << (CodeWidth - 1);
  }
  if (CodesSinceClear >= ClearAfter) RestartTable();
}

void TRLEEncoder::OpenBudget() { ClearAfter = CodeBudget; }

void TRLEEncoder::CloseBudget() {
  ClearAfter = ClearAfterStart;
  if (CodesSinceClear >= ClearAfterStart) RestartTable();
}

void TRLEEncoder::SendRunAfterClear(std::int64_t count) {
  OpenBudget();
  LongestRunPixel = RunPixel;
  std::int64_t k = 1;
  while (count > 0) {
    if (k == 1) {
      LongestRun = 1;
      EmitRunCode(RunPixel);
      count -= 1;
    } else if (k <= count) {
      LongestRun = static_cast<std::int32_t>(k);
      EmitRunCode(FirstStringCode + static_cast<int>(k) - 2);
      count -= k;
    } else {
      ++LongestRun;
      EmitRunCode(count == 1 ? RunPixel : FirstStringCode + static_cast<int>(count) - 2);
      break;
    }
    k = CodesSinceClear == 0 ? 1 : k + 1;
  }
  CloseBudget();
}

void TRLEEncoder::SendRunPlainOrRestart(std::int64_t count) {
  if (RunCodesNeeded(count, CodeBudget) + 1 < count) {
    RestartTable();
    SendRunAfterClear(count);
  } else {
    for (std::int64_t i = 0; i < count; ++i) EmitRunCode(RunPixel);
  }
}

void TRLEEncoder::SendRunFromTable(std::int64_t count) {
  const std::int64_t m = LongestRun;
  std::int64_t n = count / m;
  std::int64_t r = count % m;
  std::int64_t e = r > 0 ? 1 : 0;
  if (CodesSinceClear + n + e > CodeBudget) {
    n = CodeBudget - CodesSinceClear;
    r = count - m * n;
    e = RunCodesNeeded(r, CodeBudget) + 1;
  }
  if (RunCodesNeeded(count, CodeBudget) + 1 < n + e) {
    RestartTable();
    SendRunAfterClear(count);
    return;
  }
  OpenBudget();
  for (std::int64_t i = 0; i < n; ++i) EmitRunCode(FirstStringCode + static_cast<int>(m) - 2);
  if (r > 0) {
    if (TableReset)
      SendRunAfterClear(r);
    else
      EmitRunCode(r == 1 ? RunPixel : FirstStringCode + static_cast<int>(r) - 2);
  }
  CloseBudget();
}

void TRLEEncoder::SendRun(std::int64_t count) {
  if (count == 1)
    EmitRunCode(RunPixel);
  else if (TableReset)
    SendRunAfterClear(count);
  else if (LongestRun >= 2 && LongestRunPixel == RunPixel)
    SendRunFromTable(count);
  else
    SendRunPlainOrRestart(count);
}

void TRLEEncoder::EncodePixels() {
  WidenAtStart = ResetCode - 1;
  ClearAfterStart = MinCodeSize <= 3 ? 9 : ResetCode - 2;
  CodeBudget = LargestCode(12) - FirstStringCode;
  RestartTable();
  PixelCursor = 0;
  RunPixel = -1;
  std::int64_t run = 0;
  do {
    const int c = TakePixel();
    if (run > 0 && c != RunPixel) {
      SendRun(run);
      run = 0;
    }
    if (c == RunPixel) {
      ++run;
    } else {
      RunPixel = c;
      run = 1;
    }
  } while (NextPixel());
  SendRun(run);
}

std::unique_ptr<TGIFEncoder> MakeEncoder(TGIFCodecKind codecKind) {
  if (codecKind == CodecRLE) return std::make_unique<TRLEEncoder>();
  return std::make_unique<TLZWEncoder>();
}
