#pragma once
// The write parameters of the work image. They belong to the image view and persist between
// writes: a value that one format does not set keeps whatever the last write left.
#include <array>
#include <string>

// TIFF compression codes as the parameters carry them.
inline constexpr int ioTIFF_UNCOMPRESSED = 0;
inline constexpr int ioTIFF_LZW = 5;
inline constexpr int ioTIFF_JPEG = 7;
inline constexpr int ioTIFF_ZIP = 9;  // Deflate

struct TIconSize {
  int Width = 0, Height = 0;
  bool operator==(const TIconSize&) const = default;
};

struct TIOParamsVals {
  int BitsPerSample = 8;
  int SamplesPerPixel = 3;
  int JpegQuality = 80;
  bool ExifPresent = false;
  std::string ExifMake;
  std::string ExifModel;
  std::string ExifSoftware;
  bool TgaCompressed = true;
  int TiffCompression = ioTIFF_UNCOMPRESSED;
  int TiffJpegQuality = 80;
  // The icon's images: entries up to the first one with a zero size or bit count.
  std::array<TIconSize, 16> IconSizes{{{64, 64}}};
  std::array<int, 16> IconBitCounts{{8}};
};
