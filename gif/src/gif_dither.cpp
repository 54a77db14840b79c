/*
 * Maps RGB pixels to palette indices one at a time through a shared colour lookup, optionally
 * spreading each pixel's quantisation error onto neighbours not yet visited. The caller feeds a
 * row's pixels to DitherPixel and then calls EndRow. EndRow reverses Step on every row, so the
 * diffusion kernels mirror on alternate rows through their signed Step, DoubleStep and TripleStep
 * offsets, and the pixels must arrive in Step's direction. Each diffusing engine keeps integer
 * error rows per channel, with margins as wide as its kernel's reach. It adds the error pending at
 * the cursor to the source, maps the corrected colour through the base engine, then spreads
 * corrected minus mapped. CreateDitherEngine picks the engine for a mode.
 */
#include "gif/gif_dither.h"

#include <algorithm>

namespace {

// source + (accumulated + D div 2) div D, division toward zero, clamped to a byte.
inline int Correct(int source, std::int32_t accumulated, std::int32_t divisor) {
  // Truncating division makes the rounding lean toward zero: with D 16, accumulated 8 gives 16/16
  // = 1, while -8 gives 0/16 = 0 and -9 gives -1/16 = 0. The clamp keeps the result a valid
  // channel when accumulated error pushes it past 0 or 255.
  return std::clamp(source + (accumulated + divisor / 2) / divisor, 0, 255);
}

// Clears row 0 and moves it to the end; every other row moves up by one.
void RotateRows(std::vector<std::int32_t>* rows, int rowCount) {
  // Rows are interleaved by channel: row k of channel c sits at index k*3+c, so each channel
  // rotates on its own. With three rows [A,B,C], A is zeroed and the two swaps give [B,C,0],
  // leaving a clean row at the back.
  for (int c = 0; c < 3; ++c) {
    std::fill(rows[c].begin(), rows[c].end(), 0);
    for (int k = 0; k + 1 < rowCount; ++k) std::swap(rows[k * 3 + c], rows[(k + 1) * 3 + c]);
  }
}

}  // namespace

// --- TDitherEngine -----------------------------------------------------------------------------

TDitherEngine::TDitherEngine(int width, TColorLookup& lookup) : ColorMapper(&lookup), Span(width) {}

std::uint8_t TDitherEngine::DitherPixel(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                        std::uint8_t& mappedRed, std::uint8_t& mappedGreen, std::uint8_t& mappedBlue) {
  const std::uint8_t index = ColorMapper->MapColor(red, green, blue, mappedRed, mappedGreen, mappedBlue);
  AdvanceColumn();
  return index;
}

// Flips the direction and puts the column at the end the next row starts from; after a
// left-to-right row, Step becomes -1 and CurrentColumn becomes Span-1. Derived engines call this
// before placing their cursors, because they test the new Step.
void TDitherEngine::EndRow() {
  Step = -Step;
  CurrentColumn = Step == 1 ? 0 : Span - 1;
}

// --- Floyd-Steinberg ---------------------------------------------------------------------------

TFloydSteinbergDitherer::TFloydSteinbergDitherer(int width, TColorLookup& lookup) : TDitherEngine(width, lookup) {
  // One row per channel with a margin cell at each end: index col+1 holds pixel column col, so a
  // kernel reaching one cell past either edge stays in range. A negative width counts as zero.
  for (auto& row : ErrorRows) row.assign(static_cast<std::size_t>(std::max(width, 0)) + 2, 0);
  // The cursor stands on the margin entry before the first pixel.
  for (auto& cursor : ErrorCursors) cursor = 0;
}

// The single row per channel serves two rows at once. The cell ahead of the cursor still holds
// error for the current pixel from the row above. The cell at the cursor has already been read, so
// it is rewritten with error for the row below. Carry holds the 7/16 share for the next pixel on
// this row.
std::uint8_t TFloydSteinbergDitherer::DitherPixel(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                                  std::uint8_t& mappedRed, std::uint8_t& mappedGreen,
                                                  std::uint8_t& mappedBlue) {
  const int source[3] = {red, green, blue};
  int corrected[3];
  for (int c = 0; c < 3; ++c)
    corrected[c] = Correct(source[c], Carry[c] + ErrorRows[c][static_cast<std::size_t>(ErrorCursors[c] + Step)], 16);
  std::uint8_t mapped[3];
  const std::uint8_t index = TDitherEngine::DitherPixel(static_cast<std::uint8_t>(corrected[0]),
                                                        static_cast<std::uint8_t>(corrected[1]),
                                                        static_cast<std::uint8_t>(corrected[2]), mapped[0], mapped[1], mapped[2]);
  // On a forward row, column x of the row below is finished at pixel x+1: e(x-1) + 5*e(x), held in
  // PendingSum, plus 3*e(x+1), giving the kernel's 1, 5 and 3 sixteenths. The 7 goes right through
  // Carry. Errors are taken against the clamped corrected value, not the source.
  for (int c = 0; c < 3; ++c) {
    const std::int32_t e = corrected[c] - mapped[c];
    ErrorRows[c][static_cast<std::size_t>(ErrorCursors[c])] = PendingSum[c] + 3 * e;
    PendingSum[c] = PendingOne[c] + 5 * e;
    PendingOne[c] = e;
    Carry[c] = 7 * e;
    ErrorCursors[c] += Step;
  }
  mappedRed = mapped[0];
  mappedGreen = mapped[1];
  mappedBlue = mapped[2];
  return index;
}

// The last pixel's below-share has no next pixel to complete it, so it is stored as it stands.
// Shares that would leave the row are dropped by zeroing Carry and the pending sums, so they
// cannot leak into the next row. Cursors go to the margin on the new starting side: Span+1 for a
// right-to-left row.
void TFloydSteinbergDitherer::EndRow() {
  for (int c = 0; c < 3; ++c) {
    ErrorRows[c][static_cast<std::size_t>(ErrorCursors[c])] = PendingSum[c];
    Carry[c] = PendingOne[c] = PendingSum[c] = 0;
  }
  TDitherEngine::EndRow();
  for (auto& cursor : ErrorCursors) cursor = Step == 1 ? 0 : Span + 1;
}

// --- five by three kernels ---------------------------------------------------------------------

T5by3Ditherer::T5by3Ditherer(int width, TColorLookup& lookup) : TDitherEngine(width, lookup) {
  // Three rows per channel, at ErrorRows[k*3+c], each with two margin cells per side for a kernel
  // reaching two columns; pixel column col lives at index col+2.
  for (auto& row : ErrorRows) row.assign(static_cast<std::size_t>(std::max(width, 0)) + 4, 0);
  for (auto& cursor : ErrorCursors) cursor = 2;
}

// Row 0 already gathers everything spread onto the current pixel, from earlier pixels of this row
// and from the rows above, so one read at the cursor gives the whole correction, scaled by the
// derived class's KernelDivisor.
std::uint8_t T5by3Ditherer::DitherPixel(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                        std::uint8_t& mappedRed, std::uint8_t& mappedGreen, std::uint8_t& mappedBlue) {
  const int source[3] = {red, green, blue};
  int corrected[3];
  for (int c = 0; c < 3; ++c)
    corrected[c] = Correct(source[c], ErrorRows[c][static_cast<std::size_t>(ErrorCursors[c])], KernelDivisor);
  std::uint8_t mapped[3];
  const std::uint8_t index = TDitherEngine::DitherPixel(static_cast<std::uint8_t>(corrected[0]),
                                                        static_cast<std::uint8_t>(corrected[1]),
                                                        static_cast<std::uint8_t>(corrected[2]), mapped[0], mapped[1], mapped[2]);
  for (int c = 0; c < 3; ++c) {
    const std::int32_t e = corrected[c] - mapped[c];
    // A zero error adds nothing, so the kernel call is skipped. The three pointers are centred on
    // the current column, so SpreadError's offsets of plus or minus Step and DoubleStep mirror on
    // reverse rows.
    if (e != 0) {
      const std::int32_t at = ErrorCursors[c];
      SpreadError(e, ErrorRows[c].data() + at, ErrorRows[3 + c].data() + at, ErrorRows[6 + c].data() + at);
    }
  }
  for (auto& cursor : ErrorCursors) cursor += Step;
  mappedRed = mapped[0];
  mappedGreen = mapped[1];
  mappedBlue = mapped[2];
  return index;
}

// Rotation comes before the base call. DoubleStep and the cursors come after it because they
// depend on the new Step. A right-to-left row starts at index Span+1, the last pixel column.
void T5by3Ditherer::EndRow() {
  RotateRows(ErrorRows, 3);
  TDitherEngine::EndRow();
  DoubleStep = 2 * Step;
  for (auto& cursor : ErrorCursors) cursor = Step == 1 ? 2 : Span - 1 + 2;
}

// Each divisor equals the sum of its kernel's weights, so an error is spread whole before
// rounding: here 8+4 on this row, 2+4+8+4+2 on the next and 1+2+4+2+1 on the third give 42.
TStuckiDitherer::TStuckiDitherer(int width, TColorLookup& lookup) : T5by3Ditherer(width, lookup) { KernelDivisor = 42; }

void TStuckiDitherer::SpreadError(std::int32_t e, std::int32_t* r0, std::int32_t* r1, std::int32_t* r2) {
  const int s = Step, d = DoubleStep;
  r0[s] += 8 * e;
  r0[d] += 4 * e;
  r1[-d] += 2 * e;
  r1[-s] += 4 * e;
  r1[0] += 8 * e;
  r1[s] += 4 * e;
  r1[d] += 2 * e;
  r2[-d] += 1 * e;
  r2[-s] += 2 * e;
  r2[0] += 4 * e;
  r2[s] += 2 * e;
  r2[d] += 1 * e;
}

// The weights sum to 32: 5+3, then 2+4+5+4+2, then 2+3+2, so the third row reaches only one column
// to either side.
TSierraDitherer::TSierraDitherer(int width, TColorLookup& lookup) : T5by3Ditherer(width, lookup) { KernelDivisor = 32; }

void TSierraDitherer::SpreadError(std::int32_t e, std::int32_t* r0, std::int32_t* r1, std::int32_t* r2) {
  const int s = Step, d = DoubleStep;
  r0[s] += 5 * e;
  r0[d] += 3 * e;
  r1[-d] += 2 * e;
  r1[-s] += 4 * e;
  r1[0] += 5 * e;
  r1[s] += 4 * e;
  r1[d] += 2 * e;
  r2[-s] += 2 * e;
  r2[0] += 3 * e;
  r2[s] += 2 * e;
}

// Weights 7+5, 3+5+7+5+3 and 1+3+5+3+1 sum to 48.
TJaJuNiDitherer::TJaJuNiDitherer(int width, TColorLookup& lookup) : T5by3Ditherer(width, lookup) { KernelDivisor = 48; }

void TJaJuNiDitherer::SpreadError(std::int32_t e, std::int32_t* r0, std::int32_t* r1, std::int32_t* r2) {
  const int s = Step, d = DoubleStep;
  r0[s] += 7 * e;
  r0[d] += 5 * e;
  r1[-d] += 3 * e;
  r1[-s] += 5 * e;
  r1[0] += 7 * e;
  r1[s] += 5 * e;
  r1[d] += 3 * e;
  r2[-d] += 1 * e;
  r2[-s] += 3 * e;
  r2[0] += 5 * e;
  r2[s] += 3 * e;
  r2[d] += 1 * e;
}

// --- Stevenson-Arce ----------------------------------------------------------------------------

TSteveArcheDitherer::TSteveArcheDitherer(int width, TColorLookup& lookup) : TDitherEngine(width, lookup) {
  // Four rows per channel and three margin cells per side, since the kernel reaches three columns
  // away; pixel column col is at index col+3.
  for (auto& row : ErrorRows) row.assign(static_cast<std::size_t>(std::max(width, 0)) + 6, 0);
  for (auto& cursor : ErrorCursors) cursor = 3;
}

std::uint8_t TSteveArcheDitherer::DitherPixel(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                              std::uint8_t& mappedRed, std::uint8_t& mappedGreen,
                                              std::uint8_t& mappedBlue) {
  const int source[3] = {red, green, blue};
  int corrected[3];
  for (int c = 0; c < 3; ++c)
    corrected[c] = Correct(source[c], ErrorRows[c][static_cast<std::size_t>(ErrorCursors[c])], 200);
  std::uint8_t mapped[3];
  const std::uint8_t index = TDitherEngine::DitherPixel(static_cast<std::uint8_t>(corrected[0]),
                                                        static_cast<std::uint8_t>(corrected[1]),
                                                        static_cast<std::uint8_t>(corrected[2]), mapped[0], mapped[1], mapped[2]);
  // Step is already the direction of this row (DitherPixel of the base does not flip it).
  const int s = Step, d = DoubleStep, t = TripleStep;
  for (int c = 0; c < 3; ++c) {
    const std::int32_t e = corrected[c] - mapped[c];
    if (e == 0) continue;
    const std::int32_t at = ErrorCursors[c];
    std::int32_t* r0 = ErrorRows[c].data() + at;
    std::int32_t* r1 = ErrorRows[3 + c].data() + at;
    std::int32_t* r2 = ErrorRows[6 + c].data() + at;
    std::int32_t* r3 = ErrorRows[9 + c].data() + at;
    // The twelve weights sum to 200, the divisor used when reading: 32 on this row, then
    // 12+26+30+16 = 84, 12+26+12 = 50 and 5+12+12+5 = 34 below. Rows one and three use odd offsets
    // and rows zero and two even ones.
    r0[d] += 32 * e;
    r1[-t] += 12 * e;
    r1[-s] += 26 * e;
    r1[s] += 30 * e;
    r1[t] += 16 * e;
    r2[-d] += 12 * e;
    r2[0] += 26 * e;
    r2[d] += 12 * e;
    r3[-t] += 5 * e;
    r3[-s] += 12 * e;
    r3[s] += 12 * e;
    r3[t] += 5 * e;
  }
  for (auto& cursor : ErrorCursors) cursor += Step;
  mappedRed = mapped[0];
  mappedGreen = mapped[1];
  mappedBlue = mapped[2];
  return index;
}

// The order is the same as for the five-by-three engines: rotate four rows, flip, then derive
// DoubleStep, TripleStep and the start cursor (3, or Span+2 going right to left).
void TSteveArcheDitherer::EndRow() {
  RotateRows(ErrorRows, 4);
  TDitherEngine::EndRow();
  DoubleStep = 2 * Step;
  TripleStep = 3 * Step;
  for (auto& cursor : ErrorCursors) cursor = Step == 1 ? 3 : Span - 1 + 3;
}

// --- Burkes ------------------------------------------------------------------------------------

TBurkesDitherer::TBurkesDitherer(int width, TColorLookup& lookup) : TDitherEngine(width, lookup) {
  // Two rows per channel with two margin cells per side: the kernel reaches two columns across but
  // only one row down.
  for (auto& row : ErrorRows) row.assign(static_cast<std::size_t>(std::max(width, 0)) + 4, 0);
  for (auto& cursor : ErrorCursors) cursor = 2;
}

std::uint8_t TBurkesDitherer::DitherPixel(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                          std::uint8_t& mappedRed, std::uint8_t& mappedGreen, std::uint8_t& mappedBlue) {
  const int source[3] = {red, green, blue};
  int corrected[3];
  for (int c = 0; c < 3; ++c)
    corrected[c] = Correct(source[c], ErrorRows[c][static_cast<std::size_t>(ErrorCursors[c])], 32);
  std::uint8_t mapped[3];
  const std::uint8_t index = TDitherEngine::DitherPixel(static_cast<std::uint8_t>(corrected[0]),
                                                        static_cast<std::uint8_t>(corrected[1]),
                                                        static_cast<std::uint8_t>(corrected[2]), mapped[0], mapped[1], mapped[2]);
  // Weights 8+4 on this row and 2+4+8+4+2 on the next sum to 32, the divisor used when reading.
  const int s = Step, d = DoubleStep;
  for (int c = 0; c < 3; ++c) {
    const std::int32_t e = corrected[c] - mapped[c];
    if (e == 0) continue;
    const std::int32_t at = ErrorCursors[c];
    std::int32_t* r0 = ErrorRows[c].data() + at;
    std::int32_t* r1 = ErrorRows[3 + c].data() + at;
    r0[s] += 8 * e;
    r0[d] += 4 * e;
    r1[-d] += 2 * e;
    r1[-s] += 4 * e;
    r1[0] += 8 * e;
    r1[s] += 4 * e;
    r1[d] += 2 * e;
  }
  for (auto& cursor : ErrorCursors) cursor += Step;
  mappedRed = mapped[0];
  mappedGreen = mapped[1];
  mappedBlue = mapped[2];
  return index;
}

void TBurkesDitherer::EndRow() {
  RotateRows(ErrorRows, 2);
  TDitherEngine::EndRow();
  DoubleStep = 2 * Step;
  for (auto& cursor : ErrorCursors) cursor = Step == 1 ? 2 : Span - 1 + 2;
}

// --- factory -----------------------------------------------------------------------------------

std::unique_ptr<TDitherEngine> CreateDitherEngine(TDitherMode kind, int width, TColorLookup& lookup) {
  // DitherNearest gives the plain base engine, which maps each pixel with no diffusion. An
  // unrecognised mode returns null, which the caller has to check.
  switch (kind) {
    case DitherNearest: return std::make_unique<TDitherEngine>(width, lookup);
    case DitherFloydSteinberg: return std::make_unique<TFloydSteinbergDitherer>(width, lookup);
    case DitherStucki: return std::make_unique<TStuckiDitherer>(width, lookup);
    case DitherSierra: return std::make_unique<TSierraDitherer>(width, lookup);
    case DitherJarvisJudiceNinke: return std::make_unique<TJaJuNiDitherer>(width, lookup);
    case DitherStevensonArce: return std::make_unique<TSteveArcheDitherer>(width, lookup);
    case DitherBurkes: return std::make_unique<TBurkesDitherer>(width, lookup);
    default: return nullptr;
  }
}
