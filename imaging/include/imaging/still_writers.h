#pragma once
// The still-image writers. Each encodes the whole picture into the stream with the write
// parameters that concern its format, or raises an exception with a fixed text, before anything
// is written, when the picture or the combination of parameters is one that the format cannot
// hold (an empty picture, a size beyond the format's fields, an unsupported bit depth).
// Below 24 bits the writers reduce colours through ReduceColors.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "gdi/bitmap.h"
#include "gdi/stream.h"
#include "imaging/io_params.h"

// Bits per pixel that BitsPerSample x SamplesPerPixel ask for: 1, 4, 8 (one sample) or 24 (three
// samples of 8). Anything else raises "<format> cannot hold <b> x <s> bits per pixel".
int RequestedBitsPerPixel(const TIOParamsVals& params, const char* format);

// JPEG, always 24-bit colour, with JpegQuality (1..100) and, when ExifPresent, an EXIF block.
void WriteJpeg(const TBitmap& picture, const TIOParamsVals& params, TStream& stream);
// Windows bitmap of 1, 4, 8 or 24 bits.
void WriteBmp(const TBitmap& picture, const TIOParamsVals& params, TStream& stream);
// OS/2 bitmap (12-byte core header) of 1, 4, 8 or 24 bits.
void WriteOS2Bmp(const TBitmap& picture, const TIOParamsVals& params, TStream& stream);
// Targa of 1, 4, 8 (colour-mapped) or 24 bits, run-length coded when TgaCompressed.
void WriteTga(const TBitmap& picture, const TIOParamsVals& params, TStream& stream);
// TIFF of 1, 4, 8 (palette) or 24 bits with TiffCompression; JPEG compression holds 24 bits only.
void WriteTiff(const TBitmap& picture, const TIOParamsVals& params, TStream& stream);
// PCX of 1 (black and white), 4, 8 or 24 bits, run-length coded.
void WritePcx(const TBitmap& picture, const TIOParamsVals& params, TStream& stream);
// Multipage PCX with the picture as its one page.
void WriteDcx(const TBitmap& picture, const TIOParamsVals& params, TStream& stream);
// PNG of 1, 4, 8 (palette) or 24 bits.
void WritePng(const TBitmap& picture, const TIOParamsVals& params, TStream& stream);
// Windows icon: one image per IconSizes / IconBitCounts entry up to the first empty one, each of
// 4, 8 or 32 bits, the picture resampled to the entry's size. alpha (one byte per pixel, or empty
// for an opaque picture) gives the transparency: the AND mask where alpha < 128, and the alpha
// channel of 32-bit images.
void WriteIco(const TBitmap& picture, const std::vector<std::uint8_t>& alpha, const TIOParamsVals& params,
              TStream& stream);
// A one-frame GIF through the codec: 2 colours at 1 bit, 16 at 4, 256 otherwise.
void WriteGif(const TBitmap& picture, const TIOParamsVals& params, TStream& stream);

enum class TPnmKind { Pbm, Pgm, Ppm };
// Binary portable anymaps. Black and white go through the monochrome reducer; grey is
// (R * 21 + G * 71 + B * 8) div 100.
void WritePnm(const TBitmap& picture, TPnmKind kind, TStream& stream);
// The anymap kind for ".pxm": PBM at 1 bit, PGM for one sample, PPM otherwise.
TPnmKind PxmKindFor(const TIOParamsVals& params);
// JPEG 2000, 24-bit colour, lossless: a JP2 file, or with codestream a bare J2K codestream.
void WriteJpeg2000(const TBitmap& picture, bool codestream, TStream& stream);

// The APP1 payload ("Exif\0\0" and a little-endian TIFF structure) with the non-empty fields of
// Make, Model and Software in IFD0 and an Exif sub-IFD with the version.
std::vector<std::uint8_t> BuildExifBlock(const std::string& make, const std::string& model, const std::string& software);

// Encodes into memory first, so that a refusal creates no file, and then replaces the file whole
// (ReplaceFile): a write that fails at any point leaves an existing file as it was.
void WriteEncodedFile(const std::filesystem::path& path, const std::function<void(TStream&)>& encode);
