// Every format and option that the conversion and the capture write, read back by outside tools:
// ImageMagick's identify and convert, tiffinfo and opj_dump.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "imaging/image_view.h"
#include "imaging/monochrome.h"
#include "imaging_test_support.h"

namespace {

namespace fs = std::filesystem;

// 21 x 13 pixels of 273 distinct colours.
void Gradient(TBitmap& b) {
  // Each (x, y) gives a different pair of first two components, because x * 12 stays at or below
  // 240 and y * 19 at or below 228, so neither wraps past 255; that yields 21 * 13 = 273 distinct
  // pixels.
  Fill(b, 21, 13, [](int x, int y) { return Bgr{x * 12, y * 19, (x * y) & 255}; });
}

// A w x h picture of exactly `colours` distinct colours; with blackWhite, of black and white.
void FewColours(TBitmap& b, int w, int h, int colours, bool blackWhite = false) {
  Fill(b, w, h, [&](int x, int y) {
    // The index covers 0 to colours - 1 only when 7 * (w - 1) + 3 * (h - 1) reaches colours - 1.
    // At 32 x 32 that maximum is 310, enough for 256. At 20 x 30 it is 220, so at most 221 indices
    // occur.
    const int i = (x * 7 + y * 3) % colours;
    // With colours = 2 the index is the parity of 7x + 3y, which equals the parity of x + y, so
    // the picture is a checkerboard starting with black at (0, 0).
    if (blackWhite) return i ? Bgr{255, 255, 255} : Bgr{0, 0, 0};
    // Multiplying by the odd 37 is a one-to-one map modulo 256, so every index below 256 gets its
    // own first component and therefore its own colour.
    return Bgr{(i * 37) & 255, (i * 91 + 5) & 255, 255 - ((i * 53) & 255)};
  });
}

// Only trailing spaces and line feeds are removed, so an empty output stays empty and compares
// equal to "".
std::string Trim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\n')) s.pop_back();
  return s;
}

std::string Identify(const fs::path& file, const char* format = "%m %w %h %z %C %r") {
  // EXPECT rather than ASSERT lets a failing run still return its output, so the caller's
  // comparison also reports what identify printed.
  const ToolResult r = RunTool("identify -format '" + std::string(format) + "' '" + file.string() + "'");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  return Trim(r.output);
}

std::vector<std::uint8_t> FileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  // If the file cannot be opened, the stream is already at end, so a missing file yields an empty
  // vector and the comparison fails instead of throwing.
  return {std::istreambuf_iterator<char>(in), {}};
}

// The decoded pixels as ImageMagick sees them, 8-bit RGB (RGBA with alpha) rows top to bottom.
std::vector<std::uint8_t> Decoded(const fs::path& file, const char* layout = "rgb") {
  // The raw dump sits beside the file it came from, e.g. "8.png.rgb" or "16x4.ico.rgba", so each
  // layout gets its own name.
  const fs::path raw = file.string() + "." + layout;
  // Targa keeps its rows bottom first and says so in its header; -auto-orient applies that.
  const ToolResult r = RunTool("convert '" + file.string() + "[0]' -auto-orient -depth 8 " + layout + ":'" + raw.string() + "'");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  return FileBytes(raw);
}

// The same through ffmpeg's decoder. ImageMagick 6.9 reads a one-bit PCX with its two colours
// swapped (0 white), against the format's monochrome convention that ffmpeg and later ImageMagick
// releases follow (0 black), so that one case is judged by ffmpeg.
std::vector<std::uint8_t> DecodedByFfmpeg(const fs::path& file) {
  const fs::path raw = file.string() + ".ffmpeg.rgb";
  // "-y" overwrites an earlier dump. rawvideo with rgb24 writes three bytes per pixel, rows top to
  // bottom, the same layout RgbOf builds.
  const ToolResult r = RunTool("ffmpeg -loglevel error -y -i '" + file.string() + "' -f rawvideo -pix_fmt rgb24 '" + raw.string() + "'");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  return FileBytes(raw);
}

// Flattens the bitmap into the same r, g, b order per pixel, row by row, that Decoded and
// DecodedByFfmpeg return, so the vectors can be compared byte for byte.
std::vector<std::uint8_t> RgbOf(const TBitmap& b) {
  std::vector<std::uint8_t> v;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) {
      const Bgr p = PixelAt(b, x, y);
      v.insert(v.end(), {static_cast<std::uint8_t>(p.r), static_cast<std::uint8_t>(p.g), static_cast<std::uint8_t>(p.b)});
    }
  return v;
}

// Bits per sample and samples per pixel together choose the depth. For example, (8, 3) is 24-bit
// colour, (8, 1) a 256-entry palette, (4, 1) sixteen colours and (1, 1) two.
void SetDepth(TImageEnView& v, int bits, int samples) {
  GetViewIO(v).Params.BitsPerSample = bits;
  GetViewIO(v).Params.SamplesPerPixel = samples;
}

struct FormatCase {
  const char* file;
  // Called on a view that already holds the gradient, just before the save, so it may change the
  // pixels as well as the parameters.
  std::function<void(TImageEnView&)> prepare;  // parameters as the conversion sets them
  TIOFileType type;
  const char* identify;                         // "%m %w %h %z %C %r" of the file
  // Set only for TIFF cases; when null, the tiffinfo check is skipped.
  const char* tiffCompression = nullptr;        // what tiffinfo names
};

std::function<void(TImageEnView&)> Depth(int bits, int samples) {
  // The bit and sample counts are captured by value, so the lambda stays valid after Depth returns
  // and can live in the static table.
  return [=](TImageEnView& v) { SetDepth(v, bits, samples); };
}

std::function<void(TImageEnView&)> Tga(int bits, int samples, bool rle) {
  return [=](TImageEnView& v) { SetDepth(v, bits, samples); GetViewIO(v).Params.TgaCompressed = rle; };
}

std::function<void(TImageEnView&)> Tiff(int bits, int samples, int compression) {
  return [=](TImageEnView& v) {
    SetDepth(v, bits, samples);
    GetViewIO(v).Params.TiffCompression = compression;
    // The JPEG quality is set only for JPEG-in-TIFF; the other compressions leave it untouched.
    if (compression == ioTIFF_JPEG) GetViewIO(v).Params.TiffJpegQuality = 90;
  };
}

std::function<void(TImageEnView&)> BlackWhiteBmp(int dither) {
  return [=](TImageEnView& v) {
    // The pixels are reduced to black and white with the given dither setting before the 1-bit
    // depth is set. Both dither settings the table uses must still be read as a 1-bit grey BMP.
    ConvertToBlackWhiteBmp(v.IOBitmap(), dither);
    SetDepth(v, 1, 1);
  };
}

std::function<void(TImageEnView&)> Icon(int size, int bits) {
  return [=](TImageEnView& v) {
    // A 32-bit entry is asked for as 8 bits in 3 samples, other counts as a single-sample palette.
    // Identify reports depth 8 and "Matte" for the 32-bit icon.
    SetDepth(v, bits == 32 ? 8 : bits, bits == 32 ? 3 : 1);
    // Only the first entry of the size and bit-count lists is set, and the size is square.
    GetViewIO(v).Params.IconSizes[0] = {size, size};
    GetViewIO(v).Params.IconBitCounts[0] = bits;
  };
}

// Every case starts from the 21 x 13 gradient, so all report 21 13 except the icons, which take
// their entry's size. The PXM rows show the depth choosing the variant: (8, 3) is PPM, (8, 1) PGM,
// (1, 1) PBM. PPM, PGM and PBM keep their own kind whatever depth is set.
const FormatCase kFormatCases[] = {
    {"q75.jpg", [](TImageEnView& v) { GetViewIO(v).Params.JpegQuality = 75; }, TIOFileType::Jpeg, "JPEG 21 13 8 JPEG DirectClass sRGB"},
    // A JPEG is colour whatever depth an earlier BMP or TIFF write left.
    {"after1bit.jpg", Depth(1, 1), TIOFileType::Jpeg, "JPEG 21 13 8 JPEG DirectClass sRGB"},
    {"bw.bmp", BlackWhiteBmp(0), TIOFileType::Bmp, "BMP3 21 13 1 None PseudoClass Gray"},
    {"bwdither.bmp", BlackWhiteBmp(2), TIOFileType::Bmp, "BMP3 21 13 1 None PseudoClass Gray"},
    {"16.bmp", Depth(4, 1), TIOFileType::Bmp, "BMP3 21 13 4 None PseudoClass sRGB"},
    {"256.bmp", Depth(8, 1), TIOFileType::Bmp, "BMP3 21 13 8 None PseudoClass sRGB"},
    {"24.bmp", Depth(8, 3), TIOFileType::Bmp, "BMP3 21 13 8 None DirectClass sRGB"},
    {"bw.tga", Tga(1, 1, false), TIOFileType::Tga, "TGA 21 13 8 None PseudoClass Gray"},
    {"bwrle.tga", Tga(1, 1, true), TIOFileType::Tga, "TGA 21 13 8 RLE PseudoClass Gray"},
    {"256.tga", Tga(8, 1, false), TIOFileType::Tga, "TGA 21 13 8 None PseudoClass sRGB"},
    {"256rle.tga", Tga(8, 1, true), TIOFileType::Tga, "TGA 21 13 8 RLE PseudoClass sRGB"},
    {"24.tga", Tga(8, 3, false), TIOFileType::Tga, "TGA 21 13 8 None DirectClass sRGB"},
    {"24rle.tga", Tga(8, 3, true), TIOFileType::Tga, "TGA 21 13 8 RLE DirectClass sRGB"},
    {"bw.tif", Tiff(1, 1, ioTIFF_UNCOMPRESSED), TIOFileType::Tiff, "TIFF 21 13 1 None PseudoClass Gray", "None"},
    {"bwlzw.tif", Tiff(1, 1, ioTIFF_LZW), TIOFileType::Tiff, "TIFF 21 13 1 LZW PseudoClass Gray", "LZW"},
    {"bwzip.tif", Tiff(1, 1, ioTIFF_ZIP), TIOFileType::Tiff, "TIFF 21 13 1 Zip PseudoClass Gray", "AdobeDeflate"},
    {"256.tif", Tiff(8, 1, ioTIFF_UNCOMPRESSED), TIOFileType::Tiff, "TIFF 21 13 8 None PseudoClass sRGB", "None"},
    {"256lzw.tif", Tiff(8, 1, ioTIFF_LZW), TIOFileType::Tiff, "TIFF 21 13 8 LZW PseudoClass sRGB", "LZW"},
    {"256zip.tif", Tiff(8, 1, ioTIFF_ZIP), TIOFileType::Tiff, "TIFF 21 13 8 Zip PseudoClass sRGB", "AdobeDeflate"},
    {"24.tif", Tiff(8, 3, ioTIFF_UNCOMPRESSED), TIOFileType::Tiff, "TIFF 21 13 8 None DirectClass sRGB", "None"},
    {"24lzw.tif", Tiff(8, 3, ioTIFF_LZW), TIOFileType::Tiff, "TIFF 21 13 8 LZW DirectClass sRGB", "LZW"},
    {"24jpeg.tif", Tiff(8, 3, ioTIFF_JPEG), TIOFileType::Tiff, "TIFF 21 13 8 JPEG DirectClass sRGB", "JPEG"},
    {"24zip.tif", Tiff(8, 3, ioTIFF_ZIP), TIOFileType::Tiff, "TIFF 21 13 8 Zip DirectClass sRGB", "AdobeDeflate"},
    {"256.pcx", Depth(8, 1), TIOFileType::Pcx, "PCX 21 13 8 Undefined PseudoClass sRGB"},
    {"256.png", Depth(8, 1), TIOFileType::Png, "PNG 21 13 8 Zip PseudoClass sRGB"},
    {"16x16x4.ico", Icon(16, 4), TIOFileType::Ico, "ICO 16 16 4 Undefined DirectClass sRGB Matte"},
    {"32x32x8.ico", Icon(32, 8), TIOFileType::Ico, "ICO 32 32 8 Undefined DirectClass sRGB Matte"},
    {"64x64x32.ico", Icon(64, 32), TIOFileType::Ico, "ICO 64 64 8 Undefined DirectClass sRGB Matte"},
    {"still.gif", Depth(8, 1), TIOFileType::Gif, "GIF 21 13 8 LZW PseudoClass sRGB"},
    // The capture's further formats, written with whatever the parameters say.
    {"capture.jp2", Depth(8, 3), TIOFileType::Jp2, "JP2 21 13 8 JPEG2000 DirectClass sRGB"},
    {"capture.j2k", Depth(8, 3), TIOFileType::J2k, "J2K 21 13 8 JPEG2000 DirectClass sRGB"},
    {"capture.dcx", Depth(8, 1), TIOFileType::Dcx, "DCX 21 13 8 Undefined PseudoClass sRGB"},
    {"os2.bmp", Depth(8, 1), TIOFileType::OS2Bmp, "BMP2 21 13 8 None PseudoClass sRGB"},
    {"capture.ppm", Depth(8, 1), TIOFileType::Ppm, "PPM 21 13 8 Undefined DirectClass sRGB"},
    {"capture.pgm", Depth(8, 3), TIOFileType::Pgm, "PGM 21 13 8 Undefined DirectClass Gray"},
    {"capture.pbm", Depth(8, 3), TIOFileType::Pbm, "PBM 21 13 1 Undefined DirectClass Gray"},
    {"colour.pxm", Depth(8, 3), TIOFileType::Pxm, "PPM 21 13 8 Undefined DirectClass sRGB"},
    {"grey.pxm", Depth(8, 1), TIOFileType::Pxm, "PGM 21 13 8 Undefined DirectClass Gray"},
    {"bw.pxm", Depth(1, 1), TIOFileType::Pxm, "PBM 21 13 1 Undefined DirectClass Gray"},
};

TEST(WritersInterop, EveryFormatAndOptionIsReadBackAsWritten) {
  const fs::path dir = FreshTestDir("formats");
  for (const FormatCase& c : kFormatCases) {
    // Labels each failure with the case's file name, since every case runs inside one test.
    SCOPED_TRACE(c.file);
    TImageEnView view;
    Gradient(view.IOBitmap());
    const fs::path file = dir / c.file;
    // A writer that throws fails only its own case; the loop goes on to the others.
    EXPECT_NO_THROW({
      c.prepare(view);
      GetViewIO(view).SaveToFile(file, c.type);
    });
    // With no file written there is nothing to read back, so the case stops after the failure
    // already reported.
    if (!fs::exists(file)) continue;
    // Only the ICO cases get "[0]", so identify describes just the first image of the icon.
    const std::string first = c.type == TIOFileType::Ico ? file.string() + "[0]" : file.string();
    EXPECT_EQ(Identify(first), c.identify);
    if (c.tiffCompression) {
      const ToolResult info = RunTool("tiffinfo '" + file.string() + "'");
      EXPECT_EQ(info.exitCode, 0) << info.output;
      // tiffinfo names ZIP compression "AdobeDeflate". Requiring the line feed after the name
      // makes a longer scheme name starting with the same letters not match.
      EXPECT_NE(info.output.find(std::string("Compression Scheme: ") + c.tiffCompression + "\n"), std::string::npos) << info.output;
    }
  }
}

TEST(WritersInterop, SaveByExtensionPicksTheWriter) {
  const fs::path dir = FreshTestDir("by-extension");
  const std::pair<const char*, const char*> cases[] = {
      {"a.jpg", "JPEG"}, {"a.gif", "GIF"}, {"a.tif", "TIFF"}, {"a.pcx", "PCX"}, {"a.png", "PNG"},
      {"a.bmp", "BMP3"}, {"a.tga", "TGA"}, {"a.pxm", "PPM"}, {"a.ppm", "PPM"}, {"a.pgm", "PGM"},
      {"a.pbm", "PBM"}, {"a.jp2", "JP2"}, {"a.j2k", "J2K"}, {"a.dcx", "DCX"}, {"A.JPG", "JPEG"},
  };
  for (const auto& [name, magick] : cases) {
    TImageEnView view;
    Gradient(view.IOBitmap());
    // The extension alone picks the writer. "A.JPG" shows the match ignores case, and ".pxm" with
    // the default parameters gives a PPM.
    EXPECT_NO_THROW(GetViewIO(view).SaveByExtension(dir / name)) << name;
    // No read-back is tried when the save produced no file.
    if (fs::exists(dir / name)) {
      EXPECT_EQ(Identify(dir / name, "%m"), magick) << name;
    }
  }
}

TEST(WritersInterop, JpegCarriesTheExifFieldsWhenPresent) {
  const fs::path dir = FreshTestDir("exif");
  TImageEnView view;
  Gradient(view.IOBitmap());
  TIOParamsVals& p = GetViewIO(view).Params;
  // Saved before ExifPresent is set, so this file must carry no EXIF fields at all.
  GetViewIO(view).SaveJpegFile(dir / "plain.jpg");
  // "%[EXIF:*]" lists every EXIF property; an empty result means none were written.
  EXPECT_EQ(Identify(dir / "plain.jpg", "%[EXIF:*]"), "");
  p.ExifMake = "Qor";
  p.ExifModel = "Irvel Digital Studio";
  p.ExifSoftware = "Tarnivo";
  p.ExifPresent = true;
  // A second save with the same parameters checks that writing once does not use up or clear the
  // EXIF fields.
  for (const char* name : {"first.jpg", "second.jpg"}) {
    GetViewIO(view).SaveJpegFile(dir / name);
    EXPECT_EQ(Identify(dir / name, "%[EXIF:Make]|%[EXIF:Model]|%[EXIF:Software]"), "Qor|Irvel Digital Studio|Tarnivo") << name;
  }
}

TEST(WritersInterop, JpegQualityShapesTheFile) {
  const fs::path dir = FreshTestDir("jpeg-quality");
  TImageEnView view;
  Gradient(view.IOBitmap());
  // Two far-apart qualities, so a writer that ignored JpegQuality would fail at least one of them.
  for (int q : {10, 95}) {
    GetViewIO(view).Params.JpegQuality = q;
    GetViewIO(view).SaveJpegFile(dir / (std::to_string(q) + ".jpg"));
    // "%Q" is the quality ImageMagick estimates from the file's quantisation tables.
    EXPECT_EQ(Identify(dir / (std::to_string(q) + ".jpg"), "%Q"), std::to_string(q));
  }
}

TEST(WritersInterop, FewColoursComeBackExactlyFromEveryPaletteWriter) {
  struct Case {
    const char* file;
    TIOFileType type;
    // bits is the depth asked of the writer; colours is how many distinct colours the 32 x 32
    // picture holds, at most what that depth can carry.
    int bits, colours;
    bool blackWhite = false;
  } cases[] = {
      {"8.bmp", TIOFileType::Bmp, 8, 256},     {"8.tga", TIOFileType::Tga, 8, 256},
      {"8.tif", TIOFileType::Tiff, 8, 256},    {"8.pcx", TIOFileType::Pcx, 8, 256},
      {"8.png", TIOFileType::Png, 8, 256},     {"8.ico", TIOFileType::Ico, 8, 200},
      {"8.gif", TIOFileType::Gif, 8, 256},     {"8.dcx", TIOFileType::Dcx, 8, 256},
      {"8os2.bmp", TIOFileType::OS2Bmp, 8, 256},
      {"4.bmp", TIOFileType::Bmp, 4, 16},      {"4.tif", TIOFileType::Tiff, 4, 16},
      {"4.pcx", TIOFileType::Pcx, 4, 16},      {"4.png", TIOFileType::Png, 4, 16},
      {"4.ico", TIOFileType::Ico, 4, 16},      {"4.tga", TIOFileType::Tga, 4, 16},
      {"1.bmp", TIOFileType::Bmp, 1, 2},       {"1.tif", TIOFileType::Tiff, 1, 2},
      {"1.pcx", TIOFileType::Pcx, 1, 2, true},  // a one-bit PCX is black and white       {"1.png", TIOFileType::Png, 1, 2},
      {"1.tga", TIOFileType::Tga, 1, 2},       {"1.gif", TIOFileType::Gif, 1, 2},
      {"24.jp2", TIOFileType::Jp2, 8, 256},    {"24.j2k", TIOFileType::J2k, 8, 256},
  };
  const fs::path dir = FreshTestDir("exact");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TImageEnView view;
    // 32 x 32 is large enough for the index formula to reach every one of 256 colours.
    FewColours(view.IOBitmap(), 32, 32, c.colours, c.blackWhite);
    // Always a single sample, so every case, the JPEG 2000 ones included, is written from a
    // palette depth.
    SetDepth(view, c.bits, 1);
    // The icon, TGA and TIFF parameters are set for every case; each writer reads only its own.
    // TGA is written with RLE and TIFF with LZW, so the exact comparison also covers those
    // compressions.
    GetViewIO(view).Params.IconSizes[0] = {32, 32};
    GetViewIO(view).Params.IconBitCounts[0] = c.bits;
    GetViewIO(view).Params.TgaCompressed = true;
    GetViewIO(view).Params.TiffCompression = ioTIFF_LZW;
    EXPECT_NO_THROW(GetViewIO(view).SaveToFile(dir / c.file, c.type));
    if (!fs::exists(dir / c.file)) continue;
    // Only the one-bit PCX case is decoded by ffmpeg; every other file goes through ImageMagick.
    EXPECT_EQ(c.type == TIOFileType::Pcx && c.bits == 1 ? DecodedByFfmpeg(dir / c.file) : Decoded(dir / c.file),
              RgbOf(view.IOBitmap()));
  }
}

TEST(WritersInterop, IconEntriesHaveTheChosenSizeAndBitsAndWhiteIsTransparent) {
  const fs::path dir = FreshTestDir("icons");
  // Three sizes times three bit counts give nine icons, each in a fresh view.
  for (int size : {16, 32, 64})
    for (int bits : {4, 8, 32}) {
      const std::string name = std::to_string(size) + "x" + std::to_string(bits) + ".ico";
      SCOPED_TRACE(name);
      TImageEnView view;
      // White in the top-left quarter, four other colours elsewhere.
      Fill(view.IOBitmap(), size, size, [&](int x, int y) {
        if (x < size / 2 && y < size / 2) return Bgr{255, 255, 255};
        // (x & 1) * 200 and (y & 1) * 200 give four combinations with 30, none of them white, so
        // only the top-left quarter is white.
        return Bgr{(x & 1) * 200, (y & 1) * 200, 30};
      });
      TIOParamsVals& p = GetViewIO(view).Params;
      p.IconSizes[0] = {size, size};
      p.IconBitCounts[0] = bits;
      const TRGB white = ColorToTriple(clWhite);
      // The range runs from white to white, so only pure white becomes transparent.
      GetViewProc(view).SetColorRangeTransparent(white, white, 0);
      GetViewIO(view).SaveIcoFile(dir / name);
      const std::vector<std::uint8_t> bytes = FileBytes(dir / name);
      // 22 bytes are the 6-byte icon header plus one 16-byte directory entry, the furthest this
      // test reads.
      ASSERT_GE(bytes.size(), 22u);
      // The image count is a little-endian 16-bit value at offset 4.
      EXPECT_EQ(bytes[4] | (bytes[5] << 8), 1);    // one image
      // The entry starts at offset 6 with a width byte and then a height byte, which fit because
      // every size here is below 256.
      EXPECT_EQ(bytes[6], size);                   // its directory entry
      EXPECT_EQ(bytes[7], size);
      // The entry's bit count is the little-endian 16-bit value at offset 12, six bytes into the
      // entry.
      EXPECT_EQ(bytes[12] | (bytes[13] << 8), bits);
      EXPECT_EQ(Identify(dir / name, "%w %h"), std::to_string(size) + " " + std::to_string(size));
      const std::vector<std::uint8_t> rgba = Decoded(dir / name, "rgba");
      // Four bytes per pixel in the rgba dump.
      ASSERT_EQ(rgba.size(), static_cast<std::size_t>(size * size * 4));
      for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
          const std::uint8_t alpha = rgba[static_cast<std::size_t>((y * size + x) * 4 + 3)];
          // Transparency must match the white quarter exactly: alpha 0 inside it, 255 everywhere
          // else, at every bit count.
          ASSERT_EQ(alpha, (x < size / 2 && y < size / 2) ? 0 : 255) << x << "," << y;
        }
    }
}

TEST(WritersInterop, JpegTwoThousandFilesAreReadByOpenJpeg) {
  const fs::path dir = FreshTestDir("jpeg2000");
  for (const char* name : {"a.jp2", "a.j2k"}) {
    TImageEnView view;
    Gradient(view.IOBitmap());
    GetViewIO(view).SaveByExtension(dir / name);
    // "-i" makes opj_dump print the codestream's header, which holds the image extent and
    // component count.
    const ToolResult dump = RunTool("opj_dump -i '" + (dir / name).string() + "'");
    EXPECT_EQ(dump.exitCode, 0) << dump.output;
    // x1 and y1 are the image's right and bottom edges, which equal its width and height for an
    // image starting at 0, 0.
    EXPECT_NE(dump.output.find("x1=21, y1=13"), std::string::npos) << dump.output;
    EXPECT_NE(dump.output.find("numcomps=3"), std::string::npos) << dump.output;
    // Compared byte for byte, so any loss in the JPEG 2000 writer fails the test.
    EXPECT_EQ(Decoded(dir / name), RgbOf(view.IOBitmap())) << name;  // lossless
  }
}

TEST(WritersInterop, OS2BitmapHasTheCoreHeader) {
  const fs::path dir = FreshTestDir("os2");
  for (int bits : {1, 4, 8, 24}) {
    TImageEnView view;
    // A two-colour checkerboard, 9 pixels wide so each row needs padding at every bit count.
    FewColours(view.IOBitmap(), 9, 5, 2);
    // 24 bits are asked for as 8 bits in 3 samples, the others as a single-sample palette.
    SetDepth(view, bits == 24 ? 8 : bits, bits == 24 ? 3 : 1);
    const fs::path file = dir / ("os2-" + std::to_string(bits) + ".bmp");
    GetViewIO(view).SaveOS2BmpFile(file);
    const std::vector<std::uint8_t> bytes = FileBytes(file);
    ASSERT_GE(bytes.size(), 26u);
    // The info header follows the 14-byte file header, and its size field there is 12 for the core
    // header. Only the field's low byte is checked.
    EXPECT_EQ(bytes[14], 12);
    // In the core header, the 4-byte size and the 2-byte width, height and plane count put the bit
    // count at offset 24.
    EXPECT_EQ(bytes[24] | (bytes[25] << 8), bits);
    EXPECT_EQ(Decoded(file), RgbOf(view.IOBitmap())) << bits;
  }
}

TEST(WritersInterop, BestQualityStripReducesThroughTheBmpStream) {
  // The strip of the "Best" GIF: written as 8 x 1 into memory and read back as one shared palette.
  TImageEnView view;
  Gradient(view.IOBitmap());
  // The gradient has 273 colours, more than an 8-bit palette holds, so the writer must reduce
  // them.
  SetDepth(view, 8, 1);
  TMemoryStream stream;
  GetViewIO(view).SaveBmpStream(stream);
  stream.SetPosition(0);
  TBitmap strip;
  strip.LoadFromStream(stream);
  // Even with more colours than a palette holds, the stream comes back as an 8-bit palette bitmap
  // of unchanged size.
  EXPECT_EQ(strip.PixelFormat(), pf8bit);
  EXPECT_EQ(strip.Width(), 21);
  EXPECT_EQ(strip.Height(), 13);
  // Its colours are the picture's own when it has few enough.
  FewColours(view.IOBitmap(), 20, 30, 256);
  TMemoryStream exact;
  GetViewIO(view).SaveBmpStream(exact);
  exact.SetPosition(0);
  strip.LoadFromStream(exact);
  // The same view is saved again, so this also shows the reduction of the first save does not
  // carry over.
  EXPECT_EQ(RgbOf(strip), RgbOf(view.IOBitmap()));
}

}  // namespace
