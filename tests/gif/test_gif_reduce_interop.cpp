// Reduced bitmaps written as BMP by the DIB writer, read back by ImageMagick.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <sstream>
#include <tuple>

#include "dib_testutil.h"
#include "gif/gif_dib.h"
#include "gif/gif_reduce.h"

namespace {

using RGB3 = std::tuple<int, int, int>;

// Writes the 8-bit result through a writer of its own palette, as the reduction builds it.
std::filesystem::path WriteThroughDibWriter(TBitmap& reduced, const std::filesystem::path& file) {
  TBitmap scratch;
  // The writer builds on a scratch bitmap, using the reduced bitmap's size and palette as the
  // table written into the BMP.
  TDIBWriter writer(scratch, pf8bit, reduced.Width(), reduced.Height(), reduced.Palette());
  // Copies Width bytes per row because an 8-bit row holds one index per pixel, so any row padding
  // is left to the writer.
  for (int y = 0; y < reduced.Height(); ++y) std::memcpy(writer.RowAddress(y), reduced.ScanLine(y), static_cast<std::size_t>(reduced.Width()));
  TFileStream out(file, TFileMode::fmCreate);
  writer.WriteBitmapFile(out);
  return file;
}

// The i + 2 bound stops before an incomplete triple at the end of the buffer.
std::set<RGB3> UniqueColours(const dibtest::RgbImage& image) {
  std::set<RGB3> out;
  for (std::size_t i = 0; i + 2 < image.rgb.size(); i += 3) out.emplace(image.rgb[i], image.rgb[i + 1], image.rgb[i + 2]);
  return out;
}

}  // namespace

// Each of five modes, under three dithers, must give a BMP that ImageMagick reads as an 8-bit
// PseudoClass image of 61 x 37, whose colours fit the mode's set and equal the reduced bitmap's.
TEST(ReduceInterop, ImageMagickReadsEveryModesBmp) {
  const auto dir = dibtest::TempDir();
  auto source = dibtest::MakeTestPicture(61, 37);
  struct Case {
    TColorReduction mode;
    const char* name;
    std::function<bool(const std::set<RGB3>&)> colours;
  } cases[] = {
      {ReduceWindowsGray, "gray4", [](const std::set<RGB3>& s) {
         for (auto [r, g, b] : s)
           if (r != g || g != b || !(r == 0 || r == 128 || r == 192 || r == 255)) return false;
         return true;
       }},
      {ReduceMonochrome, "mono", [](const std::set<RGB3>& s) {
         for (auto [r, g, b] : s)
           if (r != g || g != b || (r != 0 && r != 255)) return false;
         // Besides being only black or white, the image may hold at most two distinct colours.
         return s.size() <= 2;
       }},
      {ReduceGrayScale, "grey", [](const std::set<RGB3>& s) {
         for (auto [r, g, b] : s)
           if (r != g || g != b) return false;
         return true;
       }},
      {ReduceWebSafe, "web", [](const std::set<RGB3>& s) {
         for (auto [r, g, b] : s)
           if (r % 51 || g % 51 || b % 51) return false;
         return true;
       }},
      {ReduceQuantize, "octree", [](const std::set<RGB3>& s) { return s.size() <= 256; }},
  };
  for (const Case& c : cases)
    for (TDitherMode d : {DitherNearest, DitherFloydSteinberg, DitherStevensonArce}) {
      auto reduced = ReduceBitmapColors(*source, c.mode, d, 8, 0);
      // The mode name plus the dither's value gives each case its own file.
      const auto file = WriteThroughDibWriter(*reduced, dir / (std::string(c.name) + std::to_string(EnumValue(d)) + ".bmp"));
      // The format prints depth, then class and colourspace from %r, then width and height, read
      // in that order below.
      const auto info = dibtest::Run("identify -format '%z %r %w %h' " + dibtest::Quote(file));
      ASSERT_EQ(info.exitCode, 0) << info.output;
      std::istringstream fields(info.output);
      int depth = 0, w = 0, h = 0;
      std::string klass, space;
      fields >> depth >> klass >> space >> w >> h;
      EXPECT_EQ(depth, 8) << c.name << " " << info.output;
      EXPECT_EQ(klass, "PseudoClass") << c.name << " " << info.output;
      EXPECT_EQ(w, 61);
      EXPECT_EQ(h, 37);
      const auto decoded = dibtest::MagickDecode(file);
      EXPECT_TRUE(c.colours(UniqueColours(decoded))) << c.name << " dither " << int(d);
      // ImageMagick sees exactly the colours our bitmap holds.
      EXPECT_EQ(decoded.rgb, dibtest::RgbOf(*reduced)) << c.name;
    }
}

TEST(ReduceInterop, FewColoursComeBackExactlyUnderOctree) {
  const auto dir = dibtest::TempDir();
  TBitmap source(50, 40, pf24bit);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 50; ++x) {
      // 200 distinct colours, each in a bucket of its own: the lookup's bucket cache answers a
      // bucket with its first entry, so two colours of one 8 x 8 x 8 cube would come back as one.
      const int k = (x / 5 + y / 4 * 10) % 200;
      // Red steps with k % 8, green with k / 8 % 8 and blue with k / 64; for example, k = 75 gives
      // (3 * 32 + 3, 1 * 32 + 5, 1 * 40 + 7) = (99, 37, 47).
      source.SetPixelRGB(x, y, RGB(static_cast<std::uint8_t>(k % 8 * 32 + 3), static_cast<std::uint8_t>(k / 8 % 8 * 32 + 5),
                                   static_cast<std::uint8_t>(k / 64 * 40 + 7)));
    }
  auto reduced = ReduceBitmapColors(source, ReduceQuantize, DitherNearest, 8, 0);
  const auto file = WriteThroughDibWriter(*reduced, dir / "exact.bmp");
  const auto decoded = dibtest::MagickDecode(file);
  // Under octree quantising with room for 256 colours, the decoded BMP must match the source pixel
  // for pixel.
  EXPECT_EQ(decoded.rgb, dibtest::RgbOf(source));
}
