// GIF files of reduced frames, judged by giflib and ImageMagick; GIF files of ImageMagick and
// gifsicle, read back into bitmaps and compared with ImageMagick's own decoding.
#include <gtest/gtest.h>

#include <sstream>

#include "dib_testutil.h"
#include "gif/gif_frame.h"
#include "gif/gif_image.h"
#include "gif/gif_reduce.h"
#include "gif/gif_support.h"

namespace {

// A picture of 96 colours in blocks, for the reduction that keeps true colour.
std::unique_ptr<TBitmap> FewColours(int w, int h) {
  auto b = std::make_unique<TBitmap>(w, h, pf24bit);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int k = (x / 4 + (y / 3) * 7) % 96;
      b->SetPixelRGB(x, y, RGB(static_cast<std::uint8_t>(k * 2 + 40), static_cast<std::uint8_t>(255 - k), static_cast<std::uint8_t>(k * 37 % 256)));
    }
  return b;
}

// Turns giflib's indices into RGB through the frame's map; an index past the map gives black.
std::vector<std::uint8_t> GiflibRgb(const dibtest::GifFrame& f) {
  std::vector<std::uint8_t> out;
  for (std::uint8_t i : f.indices) {
    const std::size_t at = static_cast<std::size_t>(i) * 3;
    if (at + 2 >= f.colorMap.size()) {
      out.insert(out.end(), {0, 0, 0});
      continue;
    }
    out.insert(out.end(), {f.colorMap[at], f.colorMap[at + 1], f.colorMap[at + 2]});
  }
  return out;
}

}  // namespace

TEST(ImportInterop, EveryModeAndDitherDecodesToTheReducedBitmap) {
  const auto dir = dibtest::TempDir();
  const auto picture = dibtest::MakeTestPicture(47, 31, 3);
  const auto few = FewColours(47, 31);
  // All 9 modes by 7 dithers, 63 files; mode 0 gets the 96-colour picture and the other modes the
  // test picture.
  for (int mode = 0; mode <= 8; ++mode)
    for (int dither = 0; dither <= 6; ++dither) {
      TBitmap& source = mode == 0 ? *few : *picture;
      TGIFImage image;
      image.ReductionMode = static_cast<TColorReduction>(mode);
      image.DitherKind = static_cast<TDitherMode>(dither);
      image.AppendFrame(&source);
      const auto file = dir / ("m" + std::to_string(mode) + "d" + std::to_string(dither) + ".gif");
      image.SaveToFile(file);

      // The same reduction run directly gives the bitmap that the saved file must decode to.
      const auto reduced = ReduceBitmapColors(source, static_cast<TColorReduction>(mode), static_cast<TDitherMode>(dither), 8, 0);
      const auto expected = dibtest::RgbOf(*reduced);
      const auto tag = "mode " + std::to_string(mode) + " dither " + std::to_string(dither);

      const dibtest::GifFrame g = dibtest::GiflibDecodeFirst(file);
      ASSERT_EQ(g.frameCount, 1) << tag;
      ASSERT_EQ(g.width, 47) << tag;
      ASSERT_EQ(g.height, 31) << tag;
      // Mode 0 is compared by colour only, not by index.
      if (mode > 0) {
        std::vector<std::uint8_t> indices;
        for (int y = 0; y < 31; ++y)
          for (int x = 0; x < 47; ++x) indices.push_back(static_cast<std::uint8_t>(reduced->GetPixelValue(x, y)));
        EXPECT_EQ(g.indices, indices) << tag;
      }
      EXPECT_EQ(GiflibRgb(g), expected) << tag;
      // ImageMagick must decode the file to the same colours as giflib.
      EXPECT_EQ(dibtest::MagickDecode(file).rgb, expected) << tag;
    }
}

TEST(ImportInterop, AssignIntoMatchesImageMagicksFirstFrame) {
  const auto dir = dibtest::TempDir();
  const auto q = [](const std::filesystem::path& p) { return dibtest::Quote(p); };
  const auto base = dir / "base.gif";
  struct Fixture {
    const char* name;
    std::string command;  // makes the file; %s stands for its path
  } fixtures[] = {
      {"magick", "convert -size 61x37 gradient:red-blue -swirl 60 -colors 200 %s"},
      {"magick-dither", "convert -size 50x40 plasma:fractal -seed 5 -dither FloydSteinberg -colors 64 %s"},
      {"gifsicle-interlaced", "gifsicle -i --colors 32 " + q(base) + " -o %s"},
      {"gifsicle-optimised", "gifsicle -O3 --colors 16 " + q(base) + " -o %s"},
      {"magick-animated", "convert -delay 10 -size 30x20 gradient:yellow-green gradient:blue-white -loop 0 %s"},
  };
  // base.gif is made first because both gifsicle fixtures read it.
  const auto made = dibtest::Run("convert -size 64x48 gradient:orange-purple -swirl 120 -colors 180 " + q(base) + " 2>&1");
  ASSERT_EQ(made.exitCode, 0) << made.output;
  for (const Fixture& f : fixtures) {
    const auto gif = dir / (std::string(f.name) + ".gif");
    std::string command = f.command;
    // The quoted path goes in place of %s.
    command.replace(command.find("%s"), 2, q(gif));
    const auto run = dibtest::Run(command + " 2>&1");
    ASSERT_EQ(run.exitCode, 0) << f.name << ": " << run.output;

    TGIFImage image;
    image.LoadFromFile(gif);
    TBitmap bitmap;
    image.AssignInto(&bitmap);
    ASSERT_FALSE(bitmap.Empty()) << f.name;
    // Converted to 24 bits before saving, so the BMP holds direct colours.
    bitmap.SetPixelFormat(pf24bit);
    const auto ours = dir / (std::string(f.name) + ".bmp");
    bitmap.SaveToFile(ours);
    // AE counts the pixels that differ, so 0 means identical; [0] selects ImageMagick's first
    // frame, the one AssignInto is compared with.
    const auto compared = dibtest::Run("compare -metric AE " + q(ours) + " " + q(gif.string() + "[0]") + " null: 2>&1");
    EXPECT_EQ(compared.output, "0") << f.name;
    EXPECT_EQ(dibtest::RgbOf(bitmap), dibtest::MagickDecode(gif).rgb) << f.name;
  }
}
