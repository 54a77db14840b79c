// The image-data decoder: LZW codes from data sub-blocks into one byte per pixel.
#include "gif/gif_decoder.h"

#include <algorithm>
#include <cstring>

#include "gif/gif_support.h"

namespace {

constexpr int kTableSize = 4096;
// A string of valid data is at most 4096 pixels long; the stack holds twice that, and a push
// beyond it can only come from a table whose prefix chain loops.
constexpr int kStackSize = 8192;

// Everything one decoding needs, in fixed-size parts: nothing is allocated per frame.
class DecoderState {
public:
  DecoderState(TStream& source, const std::function<void(const std::string&)>& warn)
      : Source(source), Warn(warn) {}

  // False when the stream holds no code size byte.
  bool Start();
  int NextPixelValue() {
    if (StackTop > 0) return PixelStack[--StackTop];
    return DecodeStep();
  }
  // Fills out[0, count) as count calls of NextPixelValue would, and returns how many pixels were
  // stored (fewer when the data end). A string that fits is written straight into out, walked from
  // its last pixel back to its first; anything else takes the pixel stack.
  std::int64_t Fill(std::uint8_t* out, std::int64_t count);
  // Fill for a frame stored in one piece (not interlaced): out is the whole frame, filled from its
  // start in one call. Every string then lies in out already where it was first written, so a
  // table entry is copied from there instead of walked through the table.
  std::int64_t FillFrame(std::uint8_t* out, std::int64_t count);
  // FillFrame's steps for plain codes whose strings fit, from out[at] on, until a code needs the
  // careful way; at, the start of the last string and the reach of the 16-byte copies move on.
  void QuickSteps(std::uint8_t* out, std::int64_t count, std::int64_t& at, std::uint32_t& stringStart,
                  std::int64_t& reach);
  // Moves the stream behind the terminator block unless it is there already.
  void SkipToTerminator();
  // The under-run warning is about pixels left unfilled: once, and not for the read that only
  // looks for the end code after the frame is full.
  bool ReportUnderrun = true;

private:
  int ReadCode(int n);
  // False when the stream has no length byte left.
  bool ReadSubBlock();
  int DecodeStep() {
    // Once the end code has been met nothing more is read: the stream already stands behind the
    // terminator, and the bytes there belong to the next block.
    if (EndCodeSeen) return -2;
    return HandleCode(ReadCode(CodeWidth));
  }
  // Everything DecodeStep does once the code c (or -1) has been read.
  int HandleCode(int c);
  void ResetTable();
  // Enters the string PreviousCode + FirstPixel as the next table entry while there is room.
  void AddEntry() {
    if (NextFreeCode > kTableSize - 1) return;
    Prefixes[NextFreeCode] = static_cast<std::uint16_t>(PreviousCode);
    Suffixes[NextFreeCode] = static_cast<std::uint16_t>(FirstPixel);
    const bool known = PreviousCode < NextFreeCode && Lengths[PreviousCode] != 0 && Lengths[PreviousCode] < kTableSize;
    Lengths[NextFreeCode] = known ? static_cast<std::uint16_t>(Lengths[PreviousCode] + 1) : 0;
    Firsts[NextFreeCode] = known ? Firsts[PreviousCode] : 0;
    Where[NextFreeCode] = FrameOut ? FrameOut + PreviousStart : nullptr;
    ++NextFreeCode;
    if (NextFreeCode >= WidenThreshold && WidenThreshold <= kTableSize - 1) {
      WidenThreshold *= 2;
      ++CodeWidth;
    }
  }
  void Push(int value) {
    if (StackTop >= kStackSize) RaiseGIFError(gifmsg::CircularDecoderEntry);
    PixelStack[StackTop++] = static_cast<std::uint16_t>(value);
  }
  void Warning(const char* message) {
    if (Warn) Warn(message);
  }

  TStream& Source;
  const std::function<void(const std::string&)>& Warn;

  int MinCodeSize = 0;
  int CodeWidth = 0;
  int ResetCode = 0;
  int StopCode = 0;
  int NextFreeCode = 0;
  int WidenThreshold = 0;
  std::uint16_t Prefixes[kTableSize] = {};
  std::uint16_t Suffixes[kTableSize] = {};
  // Pixels in the string of each entry, for the entries whose prefix chain is known to end: a
  // single pixel, or a regular entry followed by one pixel. 0 for every other entry (those made
  // from damaged data, or not made yet), whose strings go the careful way through the stack.
  std::uint16_t Lengths[kTableSize] = {};
  // For those entries: the first pixel value of the string, and (while FillFrame runs) where the
  // string lies in the frame, where it was first written (where the previous code's string
  // began), or in RootBytes for a single pixel.
  std::uint16_t Firsts[kTableSize] = {};
  const std::uint8_t* Where[kTableSize] = {};
  std::uint8_t* FrameOut = nullptr;  // the frame FillFrame fills (not owned)
  std::uint32_t PreviousStart = 0;
  // The single-pixel strings as bytes, with room for a 16-byte read from any of them.
  std::uint8_t RootBytes[2048 + 16] = {};
  std::uint16_t PixelStack[kStackSize] = {};
  int StackTop = 0;
  int FirstPixel = 0;
  int PreviousCode = 0;
  // Bytes 0 and 1 carry the last two bytes of the previous sub-block, so that a code may straddle
  // two sub-blocks; the slack at the end lets the bit extraction read whole bytes past the data.
  std::uint8_t BitBlock[258 + 4] = {};
  int BitPosition = 0;
  int BitLimit = 0;
  int HeldBytes = 0;
  bool TerminatorSeen = false;
  bool EndCodeSeen = false;
  bool ClearPending = false;
};

bool DecoderState::Start() {
  std::uint8_t size = 0;
  if (Source.Read(&size, 1) != 1) return false;
  if (size > MaxLZWMinCodeSize) RaiseGIFError(gifmsg::InvalidCodeSize);
  MinCodeSize = size;
  CodeWidth = MinCodeSize + 1;
  ResetCode = 1 << MinCodeSize;
  StopCode = ResetCode + 1;
  WidenThreshold = 2 * ResetCode;
  NextFreeCode = ResetCode + 2;
  // The single-pixel entries never change; every other entry stands as a clear leaves it (all
  // zero) until a string is entered there.
  for (int i = 0; i < ResetCode; ++i) {
    Suffixes[i] = static_cast<std::uint16_t>(i);
    Lengths[i] = 1;
    Firsts[i] = static_cast<std::uint16_t>(i);
    RootBytes[i] = static_cast<std::uint8_t>(i);
    Where[i] = RootBytes + i;
  }
  BitPosition = 0;
  BitLimit = 0;
  HeldBytes = 2;
  TerminatorSeen = false;
  ClearPending = true;
  StackTop = 0;
  return true;
}

bool DecoderState::ReadSubBlock() {
  BitBlock[0] = BitBlock[HeldBytes - 2];
  BitBlock[1] = BitBlock[HeldBytes - 1];
  std::uint8_t length = 0;
  if (Source.Read(&length, 1) != 1) return false;
  int held = 0;
  if (length == 0) {
    TerminatorSeen = true;
  } else {
    held = static_cast<int>(Source.Read(BitBlock + 2, length));
    if (held < length) Warning(gifmsg::PrematureEnd);
  }
  HeldBytes = held + 2;
  BitPosition = BitPosition - BitLimit + 16;
  BitLimit = 8 * HeldBytes;
  return true;
}

int DecoderState::ReadCode(int n) {
  if (ClearPending) {
    ClearPending = false;
    return ResetCode;
  }
  // Sub-blocks may be as short as one byte, so a code can need more than one of them.
  while (BitPosition + n > BitLimit) {
    if (TerminatorSeen) {
      if (BitPosition >= BitLimit && ReportUnderrun) {
        ReportUnderrun = false;
        Warning(gifmsg::DecoderUnderrun);
      }
      return -1;
    }
    if (!ReadSubBlock()) return -1;
  }
  const int byte = BitPosition >> 3;
  const std::uint32_t bits = static_cast<std::uint32_t>(BitBlock[byte]) |
                             (static_cast<std::uint32_t>(BitBlock[byte + 1]) << 8) |
                             (static_cast<std::uint32_t>(BitBlock[byte + 2]) << 16);
  const int code = static_cast<int>((bits >> (BitPosition & 7)) & ((1u << n) - 1));
  BitPosition += n;
  return code;
}

void DecoderState::ResetTable() {
  // Only the entries made since the last clear differ from their cleared state: damaged data may
  // clear after every code, and a whole table each time would cost far more than the decoding.
  const int first = ResetCode + 2;
  if (NextFreeCode > first) {
    const auto count = static_cast<std::size_t>(NextFreeCode - first);
    std::memset(Prefixes + first, 0, count * sizeof Prefixes[0]);
    std::memset(Suffixes + first, 0, count * sizeof Suffixes[0]);
    std::memset(Lengths + first, 0, count * sizeof Lengths[0]);
    std::memset(Firsts + first, 0, count * sizeof Firsts[0]);
  }
  CodeWidth = MinCodeSize + 1;
  WidenThreshold = 2 * ResetCode;
  NextFreeCode = ResetCode + 2;
}

void DecoderState::SkipToTerminator() {
  if (TerminatorSeen) return;
  std::uint8_t scratch[255];
  for (;;) {
    std::uint8_t length = 0;
    if (Source.Read(&length, 1) != 1 || length == 0) break;
    if (Source.Read(scratch, length) != length) break;
  }
  TerminatorSeen = true;
}

int DecoderState::HandleCode(int c) {
  if (c < 0) return c;
  if (c == ResetCode) {
    ResetTable();
    do {
      c = ReadCode(CodeWidth);
      if (c < 0) return c;
    } while (c == ResetCode);
    // The first code after a clear is a pixel as it stands (an end code here ends the data).
    if (c == StopCode) {
      EndCodeSeen = true;
      SkipToTerminator();
      return -2;
    }
    FirstPixel = PreviousCode = c;
    return c;
  }
  if (c == StopCode) {
    EndCodeSeen = true;
    SkipToTerminator();
    return -2;
  }

  const int incoming = c;
  if (c >= NextFreeCode) {
    Push(FirstPixel);
    c = PreviousCode;
  }
  while (c >= ResetCode) {
    Push(Suffixes[c]);
    if (Prefixes[c] == c) RaiseGIFError(gifmsg::CircularDecoderEntry);
    c = Prefixes[c];
  }
  FirstPixel = Suffixes[c];
  Push(FirstPixel);

  AddEntry();
  PreviousCode = incoming;
  return PixelStack[--StackTop];
}

std::int64_t DecoderState::Fill(std::uint8_t* out, std::int64_t count) {
  std::int64_t i = 0;
  while (i < count) {
    if (StackTop > 0) {
      out[i++] = static_cast<std::uint8_t>(PixelStack[--StackTop]);
      continue;
    }
    // Once the end code has been met nothing more is read: the stream already stands behind the
    // terminator, and the bytes there belong to the next block.
    if (EndCodeSeen) return i;
    const int c = ReadCode(CodeWidth);
    if (c > StopCode || (c >= 0 && c < ResetCode)) {
      // A code of the table whose string is known, or the one about to be made (the previous
      // string and its own first pixel), when the string fits.
      int length = 0;
      if (c < NextFreeCode) length = Lengths[c];
      else if (c == NextFreeCode && PreviousCode < NextFreeCode) length = Lengths[PreviousCode] + (Lengths[PreviousCode] != 0);
      if (length != 0 && length <= count - i) {
        std::uint8_t* p = out + i + length - 1;
        int k = c;
        if (c == NextFreeCode) {
          *p-- = static_cast<std::uint8_t>(FirstPixel);
          k = PreviousCode;
        }
        while (k >= ResetCode) {
          *p-- = static_cast<std::uint8_t>(Suffixes[k]);
          k = Prefixes[k];
        }
        *p = static_cast<std::uint8_t>(k);
        FirstPixel = k;
        AddEntry();
        PreviousCode = c;
        i += length;
        continue;
      }
    }
    const int v = HandleCode(c);
    if (v < 0) return i;
    out[i++] = static_cast<std::uint8_t>(v);
  }
  return i;
}

std::int64_t DecoderState::FillFrame(std::uint8_t* out, std::int64_t count) {
  std::int64_t i = 0;
  std::uint32_t start = 0;  // where the string of the code being handled begins
  // Short strings are copied 16 bytes at a time; the bytes past a string are rewritten by the
  // strings that follow, and when the data stop first, those up to `reach` get the fill back (the
  // caller has filled the whole frame with it).
  const std::uint8_t fill = out[count - 1];
  std::int64_t reach = 0;
  FrameOut = out;
  struct Refill {
    std::uint8_t* out;
    const std::int64_t& end;
    const std::int64_t& reach;
    std::uint8_t fill;
    ~Refill() {
      if (reach > end) std::memset(out + end, fill, static_cast<std::size_t>(reach - end));
    }
  } refill{out, i, reach, fill};  // also when a damaged table stops the decoding
  while (i < count) {
    // The careful step: the first code, a new sub-block, a clear or end code, damaged data, a
    // string that does not fit, and the pixels such a string leaves on the stack.
    if (StackTop > 0) {
      out[i++] = static_cast<std::uint8_t>(PixelStack[--StackTop]);
      continue;
    }
    if (EndCodeSeen) break;
    if (!ClearPending) QuickSteps(out, count, i, start, reach);
    if (i >= count) break;
    PreviousStart = start;
    start = static_cast<std::uint32_t>(i);
    const int v = HandleCode(ReadCode(CodeWidth));
    if (v < 0) break;
    out[i++] = static_cast<std::uint8_t>(v);
  }
  return i;
}

void DecoderState::QuickSteps(std::uint8_t* out, std::int64_t count, std::int64_t& at, std::uint32_t& stringStart,
                              std::int64_t& reach) {
  // The state lives in locals here: stores into the frame could alias any field and would force
  // it back to memory after every pixel.
  std::int64_t i = at, far = reach;
  std::uint32_t start = stringStart;
  int width = CodeWidth, next = NextFreeCode, threshold = WidenThreshold;
  int previous = PreviousCode, first = FirstPixel;
  int position = BitPosition;
  int bitLimit = BitLimit;
  const int stopCode = StopCode;
  const std::uint8_t* const bits = BitBlock;
  const auto store = [&] {
    CodeWidth = width;
    NextFreeCode = next;
    WidenThreshold = threshold;
    PreviousCode = previous;
    FirstPixel = first;
    BitPosition = position;
    at = i;
    stringStart = start;
    reach = far;
  };
  while (i < count) {
    if (position + width > bitLimit) {
      // The next sub-block, read as ReadCode would read it at this point (a failing stream then
      // finds the state as it stands).
      if (TerminatorSeen) break;
      store();
      const bool read = ReadSubBlock();
      position = BitPosition;
      bitLimit = BitLimit;
      if (!read) break;
      continue;
    }
    {
      std::uint32_t word;
      std::memcpy(&word, bits + (position >> 3), sizeof word);
      const int c = static_cast<int>((word >> (position & 7)) & ((1u << width) - 1));
      int length = Lengths[c];
      const bool repeat = c == next;  // the string about to be made: the previous one and its first pixel
      if (repeat && previous < next && Lengths[previous] != 0) length = Lengths[previous] + 1;
      if (length == 0 || length > count - i || c == stopCode) break;
      position += width;
      // The string is the one of `source` (the code itself, or the previous one for the string
      // about to be made) plus, for the latter, the previous string's first pixel; its last pixel
      // is written on its own. Picked without branches: the mix of codes is not predictable.
      const int source = repeat ? previous : c;
      const std::uint8_t* const from = Where[source];
      const auto last = static_cast<std::uint8_t>(repeat ? first : Suffixes[c]);
      std::uint8_t* const to = out + i;
      if (length <= 16 && count - i >= 16) {
        std::uint8_t chunk[16];
        std::memcpy(chunk, from, 16);
        std::memcpy(to, chunk, 16);
        far = std::max(far, i + 16);
      } else {
        std::memcpy(to, from, static_cast<std::size_t>(length - 1));
      }
      to[length - 1] = last;
      first = Firsts[source];
      if (next <= kTableSize - 1) {
        Prefixes[next] = static_cast<std::uint16_t>(previous);
        Suffixes[next] = static_cast<std::uint16_t>(first);
        const bool known = previous < next && Lengths[previous] != 0 && Lengths[previous] < kTableSize;
        Lengths[next] = known ? static_cast<std::uint16_t>(Lengths[previous] + 1) : 0;
        Firsts[next] = known ? Firsts[previous] : 0;
        Where[next] = out + start;
        ++next;
        if (next >= threshold && threshold <= kTableSize - 1) {
          threshold *= 2;
          ++width;
        }
      }
      previous = c;
      start = static_cast<std::uint32_t>(i);
      i += length;
    }
  }
  store();
}

}  // namespace

void DecodeImageData(TStream& source, std::uint8_t* pixels, int width, int height, bool interlaced,
                     const std::function<void(const std::string&)>& warn) {
  DecoderState state(source, warn);
  if (!state.Start()) return;

  const std::int64_t rowLength = width > 0 ? width : 0;
  const std::int64_t rows = height > 0 ? height : 0;
  try {
    if (pixels != nullptr && rowLength > 0 && rows > 0) {
      if (!interlaced) {
        state.FillFrame(pixels, rowLength * rows);
      } else {
        std::int64_t row = 0;
        std::int64_t step = 8;
        int pass = 0;
        bool filling = true;
        for (std::int64_t n = 0; n < rows && filling; ++n) {
          filling = state.Fill(pixels + row * rowLength, rowLength) == rowLength;
          row += step;
          while (row >= rows && step > 0) {
            if (pass > 0) step /= 2;
            ++pass;
            row = step / 2;
          }
        }
      }
    }
  } catch (...) {
    // Cleaning up after a failure must not replace it with another.
    try {
      state.NextPixelValue();
    } catch (...) {
    }
    throw;
  }
  // For well-formed data this reads the end code; whatever is left after it is surplus.
  state.ReportUnderrun = false;
  state.NextPixelValue();
  state.SkipToTerminator();
}
