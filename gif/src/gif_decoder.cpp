// The image-data decoder: LZW codes from data sub-blocks into one byte per pixel.
#include "gif/gif_decoder.h"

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
  // Moves the stream behind the terminator block unless it is there already.
  void SkipToTerminator();
  // The under-run warning is about pixels left unfilled: once, and not for the read that only
  // looks for the end code after the frame is full.
  bool ReportUnderrun = true;

private:
  int ReadCode(int n);
  // False when the stream has no length byte left.
  bool ReadSubBlock();
  int DecodeStep();
  void ResetTable();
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
  for (int i = 0; i < kTableSize; ++i) {
    Prefixes[i] = 0;
    Suffixes[i] = i < ResetCode ? static_cast<std::uint16_t>(i) : 0;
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

int DecoderState::DecodeStep() {
  // Once the end code has been met nothing more is read: the stream already stands behind the
  // terminator, and the bytes there belong to the next block.
  if (EndCodeSeen) return -2;
  for (;;) {
    int c = ReadCode(CodeWidth);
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

    if (NextFreeCode <= kTableSize - 1) {
      Prefixes[NextFreeCode] = static_cast<std::uint16_t>(PreviousCode);
      Suffixes[NextFreeCode] = static_cast<std::uint16_t>(FirstPixel);
      ++NextFreeCode;
      if (NextFreeCode >= WidenThreshold && WidenThreshold <= kTableSize - 1) {
        WidenThreshold *= 2;
        ++CodeWidth;
      }
    }
    PreviousCode = incoming;
    return PixelStack[--StackTop];
  }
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
        const std::int64_t total = rowLength * rows;
        for (std::int64_t i = 0; i < total; ++i) {
          const int v = state.NextPixelValue();
          if (v < 0) break;
          pixels[i] = static_cast<std::uint8_t>(v);
        }
      } else {
        std::int64_t row = 0;
        std::int64_t step = 8;
        int pass = 0;
        bool filling = true;
        for (std::int64_t n = 0; n < rows && filling; ++n) {
          std::uint8_t* line = pixels + row * rowLength;
          for (std::int64_t x = 0; x < rowLength; ++x) {
            const int v = state.NextPixelValue();
            if (v < 0) {
              filling = false;
              break;
            }
            line[x] = static_cast<std::uint8_t>(v);
          }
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
