#pragma once
// A strip of frames of one size standing one below the other, as one picture of width x
// (frame height x frames). The frames are kept one bitmap each, so that no single allocation grows
// with the number of frames; the strip is written as one BMP with one palette for all frames and
// read back frame by frame.
#include <cstdint>
#include <memory>
#include <vector>

#include "gdi/bitmap.h"
#include "gdi/stream.h"
#include "imaging/io_params.h"

class TFrameStrip {
public:
  TFrameStrip(int width, int frameHeight);
  int Width() const { return width_; }
  int FrameHeight() const { return frameHeight_; }
  int FrameCount() const { return static_cast<int>(frames_.size()); }
  // The strip's height: frame height x frames.
  std::int64_t Height() const { return static_cast<std::int64_t>(frameHeight_) * FrameCount(); }
  // Grows the strip by one frame and draws the picture into it at its top-left corner; what the
  // picture does not cover stays black.
  void AppendFrame(const TBitmap& picture);
  const TBitmap& Frame(int index) const { return *frames_.at(static_cast<std::size_t>(index)); }

private:
  int width_, frameHeight_;
  std::vector<std::unique_ptr<TBitmap>> frames_;
};

// The whole strip as one Windows bitmap with BitsPerSample x SamplesPerPixel: 8 x 1 reduces every
// frame to one shared palette of at most 256 colours (a strip of 256 colours or fewer keeps them
// exactly); 8 x 3 writes 24-bit colour. Other depths raise EInvalidGraphicOperation.
void WriteBmpStrip(const TFrameStrip& strip, const TIOParamsVals& params, TStream& stream);

// Reads frames back out of BMP data of 8 or 24 bits per pixel, uncompressed, as WriteBmpStrip
// writes it (and as the raster layer's BMP writer does): the header on construction, then any
// band of rows on request. Raises EInvalidGraphic for data it cannot read.
class TBmpStripReader {
public:
  explicit TBmpStripReader(TStream& stream);
  int Width() const { return width_; }
  std::int64_t Height() const { return height_; }
  int BitsPerPixel() const { return bits_; }
  const std::vector<RGBQUAD>& Colors() const { return colors_; }
  // Rows top .. top + picture height - 1 of the data into the picture (24 bits, the data's width).
  void ReadBand(std::int64_t top, TBitmap& picture);

private:
  TStream& stream_;
  std::int64_t dataStart_ = 0;
  int width_ = 0;
  std::int64_t height_ = 0;
  bool bottomUp_ = true;
  int bits_ = 0;
  std::int64_t stride_ = 0;
  std::vector<RGBQUAD> colors_;
};
