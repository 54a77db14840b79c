// BMP files checked against ImageMagick: ours read by it, and its files read by us.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "gdi/bitmap.h"

namespace {

// Builds a folder under TARNIVO_TEST_TMP named after the running test. It removes whatever an
// earlier run left there and creates it again, so each test starts with an empty folder.
std::filesystem::path Dir() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const auto dir = std::filesystem::path(TARNIVO_TEST_TMP) / "gdi-interop" / info->name();
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// Runs the command through popen and collects its standard output in 64 KiB reads until fread
// returns 0. Standard error is kept only where the command redirects it with 2>&1. exitCode is -1
// when the pipe cannot be opened or the process does not exit normally.
std::string Shell(const std::string& command, int& exitCode) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) {
    exitCode = -1;
    return out;
  }
  std::array<char, 65536> buf;
  std::size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0) out.append(buf.data(), n);
  const int status = ::pclose(pipe);
  exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

// The pixels as ImageMagick decodes them, RGB triplets.
std::string MagickRgb(const std::filesystem::path& file) {
  int code = 0;
  // -depth 8 rgb:- makes convert write headerless 8-bit R,G,B triplets to standard output, row
  // after row. This lets the result be compared byte for byte with OurRgb.
  std::string out = Shell("convert '" + file.string() + "' -depth 8 rgb:-", code);
  EXPECT_EQ(code, 0) << file;
  return out;
}

// Gives the same layout as MagickRgb: rows from y = 0, with three bytes per pixel. A 13x7 bitmap
// gives 273 bytes.
std::string OurRgb(const TBitmap& b) {
  std::string out;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) {
      const COLORREF c = b.GetPixelRGB(x, y);
      out += static_cast<char>(GetRValue(c));
      out += static_cast<char>(GetGValue(c));
      out += static_cast<char>(GetBValue(c));
    }
  return out;
}

}  // namespace

TEST(BmpInterop, ImageMagickReadsOurFiles) {
  const auto dir = Dir();
  struct Case {
    TPixelFormat format;
    int depthBits;
  } cases[] = {{pf1bit, 1}, {pf4bit, 4}, {pf8bit, 8}, {pf15bit, 16}, {pf16bit, 16}, {pf24bit, 24}, {pf32bit, 32}};
  for (const Case& c : cases) {
    TBitmap b(13, 7, c.format);
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 13; ++x)
        b.SetPixelRGB(x, y, RGB(static_cast<std::uint8_t>(x * 19), static_cast<std::uint8_t>(y * 36), static_cast<std::uint8_t>(x * y * 3)));
    const auto file = dir / ("f" + std::to_string(c.depthBits) + "_" + std::to_string(int(c.format)) + ".bmp");
    b.SaveToFile(file);
    int code = 0;
    const std::string info = Shell("identify -format '%w %h' '" + file.string() + "'", code);
    ASSERT_EQ(code, 0) << info;
    EXPECT_EQ(info, "13 7") << int(c.format);
    if (c.format == pf32bit) continue;  // the fourth byte of our 32-bit rows is not meant as alpha
    EXPECT_EQ(MagickRgb(file), OurRgb(b)) << int(c.format);
  }
}

TEST(BmpInterop, WeReadImageMagicksFiles) {
  const auto dir = Dir();
  struct Case {
    const char* name;
    const char* options;
    int bits;
  } cases[] = {
      {"truecolour", "-type TrueColor BMP3:", 24},
      {"palette", "-type Palette BMP3:", 8},
      {"sixteen", "-colors 16 -type Palette BMP3:", 4},
      {"mono", "-monochrome BMP3:", 1},
      {"rle8", "-type Palette -compress RLE BMP3:", 8},
      {"rgb565", "-define bmp:subtype=RGB565 BMP:", 16},
      {"rgb555", "-define bmp:subtype=RGB555 BMP:", 16},
      {"v5", "-type TrueColor BMP:", 24},
  };
  for (const Case& c : cases) {
    const auto file = dir / (std::string(c.name) + ".bmp");
    int code = 0;
    // The image is a swirled gradient resized to exactly 37x23; the ! ignores the aspect ratio.
    // Each case's options then choose the BMP variant that is written.
    const std::string err = Shell(std::string("convert -size 37x300 gradient:red-blue -swirl 90 -resize 37x23! ") + c.options + "'" +
                                    file.string() + "' 2>&1",
                                code);
    ASSERT_EQ(code, 0) << err;
    // The result only goes into the failure message at 109. The exit code lands in code and is not
    // checked.
    const std::string bits = Shell("identify -format '%[bmp:bits-per-pixel]' '" + file.string() + "' 2>/dev/null", code);
    TBitmap b;
    b.LoadFromFile(file);
    EXPECT_EQ(b.Width(), 37) << c.name;
    EXPECT_EQ(b.Height(), 23) << c.name;
    EXPECT_EQ(b.BitsPerPixel(), c.bits) << c.name << " (ImageMagick: " << bits << ")";
    EXPECT_EQ(OurRgb(b), MagickRgb(file)) << c.name;
  }
}
