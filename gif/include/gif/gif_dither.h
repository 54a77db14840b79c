#pragma once
// Dither engines: each turns true-colour pixels into palette indices through a colour lookup,
// walking the rows in serpentine order (left to right, then right to left). The six diffusing
// kinds pass each pixel's error on to pixels not yet processed by their own kernel.
#include <cstdint>
#include <memory>
#include <vector>

#include "gif/gif_lookups.h"
#include "gif/gif_option_set.h"

// The image's DitherKind byte; values above 6 name no engine.
enum class TDitherMode : std::uint8_t {
  DitherNearest = 0,
  DitherFloydSteinberg = 1,
  DitherStucki = 2,
  DitherSierra = 3,
  DitherJarvisJudiceNinke = 4,
  DitherStevensonArce = 5,
  DitherBurkes = 6,
};
using enum TDitherMode;

// The plain engine: every pixel takes the lookup's answer for its own colour.
class TDitherEngine {
public:
  TDitherEngine(int width, TColorLookup& lookup);
  virtual ~TDitherEngine() = default;
  TDitherEngine(const TDitherEngine&) = delete;
  TDitherEngine& operator=(const TDitherEngine&) = delete;

  virtual std::uint8_t DitherPixel(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                   std::uint8_t& mappedRed, std::uint8_t& mappedGreen, std::uint8_t& mappedBlue);
  virtual void EndRow();
  // Moves past a pixel without mapping it; the diffusion state stays where it is.
  void AdvanceColumn() { CurrentColumn += Step; }

  std::int32_t Step = 1;
  std::int32_t CurrentColumn = 0;
  TColorLookup* ColorMapper;  // not owned
  std::int32_t Span;
};

// Floyd-Steinberg with one accumulator row per channel; the shares for the row below travel in
// running values so that the row can be overwritten as the pixels go.
class TFloydSteinbergDitherer : public TDitherEngine {
public:
  TFloydSteinbergDitherer(int width, TColorLookup& lookup);
  std::uint8_t DitherPixel(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t& mappedRed,
                           std::uint8_t& mappedGreen, std::uint8_t& mappedBlue) override;
  void EndRow() override;

  std::vector<std::int32_t> ErrorRows[3];  // red, green, blue; Span + 2 entries
  std::int32_t ErrorCursors[3] = {0, 0, 0};
  std::int32_t Carry[3] = {0, 0, 0};
  std::int32_t PendingOne[3] = {0, 0, 0};
  std::int32_t PendingSum[3] = {0, 0, 0};
};

// Kernels five columns wide and three rows tall; the descendants differ in weights and divisor.
class T5by3Ditherer : public TDitherEngine {
public:
  T5by3Ditherer(int width, TColorLookup& lookup);
  std::uint8_t DitherPixel(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t& mappedRed,
                           std::uint8_t& mappedGreen, std::uint8_t& mappedBlue) override;
  void EndRow() override;
  // Adds one channel's error, times the kernel weights, into rows 0, 1 and 2 at the cursor.
  virtual void SpreadError(std::int32_t error, std::int32_t* row0, std::int32_t* row1, std::int32_t* row2) = 0;

  std::vector<std::int32_t> ErrorRows[9];  // red 0, green 0, blue 0, red 1, ... blue 2; Span + 4 entries
  std::int32_t ErrorCursors[9] = {};
  std::int32_t DoubleStep = 2;
  std::int32_t KernelDivisor = 1;
};

class TStuckiDitherer : public T5by3Ditherer {
public:
  TStuckiDitherer(int width, TColorLookup& lookup);
  void SpreadError(std::int32_t error, std::int32_t* row0, std::int32_t* row1, std::int32_t* row2) override;
};

class TSierraDitherer : public T5by3Ditherer {
public:
  TSierraDitherer(int width, TColorLookup& lookup);
  void SpreadError(std::int32_t error, std::int32_t* row0, std::int32_t* row1, std::int32_t* row2) override;
};

class TJaJuNiDitherer : public T5by3Ditherer {
public:
  TJaJuNiDitherer(int width, TColorLookup& lookup);
  void SpreadError(std::int32_t error, std::int32_t* row0, std::int32_t* row1, std::int32_t* row2) override;
};

// Stevenson-Arce: seven columns wide, four rows tall, divisor 200.
class TSteveArcheDitherer : public TDitherEngine {
public:
  TSteveArcheDitherer(int width, TColorLookup& lookup);
  std::uint8_t DitherPixel(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t& mappedRed,
                           std::uint8_t& mappedGreen, std::uint8_t& mappedBlue) override;
  void EndRow() override;

  std::vector<std::int32_t> ErrorRows[12];  // red 0, green 0, blue 0, ... blue 3; Span + 6 entries
  std::int32_t ErrorCursors[12] = {};
  std::int32_t DoubleStep = 2;
  std::int32_t TripleStep = 3;
};

// Burkes: five columns wide, two rows tall, divisor 32.
class TBurkesDitherer : public TDitherEngine {
public:
  TBurkesDitherer(int width, TColorLookup& lookup);
  std::uint8_t DitherPixel(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t& mappedRed,
                           std::uint8_t& mappedGreen, std::uint8_t& mappedBlue) override;
  void EndRow() override;

  std::vector<std::int32_t> ErrorRows[6];  // red 0, green 0, blue 0, red 1, green 1, blue 1; Span + 4 entries
  std::int32_t ErrorCursors[6] = {};
  std::int32_t DoubleStep = 2;
};

// The engine of a dither kind, or none for a value that names no engine.
std::unique_ptr<TDitherEngine> CreateDitherEngine(TDitherMode kind, int width, TColorLookup& lookup);
