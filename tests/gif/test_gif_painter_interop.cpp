// The frames a painter shows for an animation written by ImageMagick, with disposal methods 1, 2 and
// 3 and transparent pixels, are ImageMagick's own coalesced frames laid onto the same background.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "gdi/bitmap.h"
#include "gif/gif_image.h"
#include "gif/gif_painter.h"
#include "painter_testutil.h"

using namespace paintertest;

namespace {

constexpr int Side = 24;

std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Red screen with a yellow square and transparent holes; then a lime square with a hole that is
// restored to the background; a blue square restored to what was before it; a white square with a
// hole that stays.
const char* const AnimationCommand =
    "convert -dispose None -delay 10 \\( -size 24x24 xc:red -fill yellow -draw 'rectangle 4,4 19,19' "
    "-alpha set -region 6x6+9+9 -alpha transparent +region -region 24x2+0+0 -alpha transparent +region \\) "
    "-dispose Background -delay 10 \\( -size 12x12 xc:lime -alpha set -region 4x4+4+4 -alpha transparent "
    "+region -repage 24x24+4+4 \\) "
    "-dispose Previous -delay 10 \\( -size 8x8 xc:blue -repage 24x24+14+2 \\) "
    "-dispose None -delay 10 \\( -size 6x6 xc:white -alpha set -region 2x2+2+2 -alpha transparent +region "
    "-repage 24x24+16+16 \\) -loop 0 ";

}  // namespace

TEST(PainterInterop, PaintsImageMagicksCoalescedFrames) {
  const std::filesystem::path folder = FreshFolder("coalesce");
  const std::filesystem::path gif = folder / "anim.gif";
  ASSERT_EQ(RunShell(std::string(AnimationCommand) + "'" + gif.string() + "'"), 0);
  // The judge's own idea of every frame: coalesced, transparency laid onto the canvas colour.
  ASSERT_EQ(RunShell("convert '" + gif.string() + "' -coalesce -background '#808080' -alpha remove -alpha off "
                "-depth 8 +adjoin '" + (folder / "frame-%d.rgb").string() + "'"),
            0);
  ASSERT_EQ(RunShell("identify -format '%D ' '" + gif.string() + "' | grep -q 'None Background Previous None'"), 0)
      << "the animation lacks its disposal methods";

  for (bool threaded : {false, true}) {
    TManualClock clock;
    TScopedClock scoped(clock);
    TGIFImage image;
    image.LoadFromFile(gif);
    ASSERT_EQ(image.FrameList().ItemCount(), 4);

    TBitmap canvas(Side, Side, pf24bit);
    canvas.Canvas().Brush.Color = clGray;
    canvas.Canvas().FillRect(Rect(0, 0, Side, Side));
    std::vector<std::vector<std::uint8_t>> painted;
    image.FramePaintedHandler = [&](TPersistent*) {
      std::vector<std::uint8_t> rgb;
      for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x) {
          const COLORREF c = canvas.GetPixelRGB(x, y);
          rgb.insert(rgb.end(), {GetRValue(c), GetGValue(c), GetBValue(c)});
        }
      painted.push_back(std::move(rgb));
    };
    TGIFPainter* painter = image.CreatePainter(nullptr, &canvas.Canvas(),
                                               DrawAnimated | DrawTransparent | (threaded ? DrawThreaded : DrawNone),
                                               Rect(0, 0, Side, Side));
    if (threaded) {
      ASSERT_NE(painter, nullptr);
      painter->StartPainting();
      ASSERT_TRUE(PumpUntil([&] { return image.PainterList().Count() == 0; }));
      ASSERT_TRUE(WaitForPainterThreads());
    }

    ASSERT_EQ(painted.size(), 4u) << threaded;
    for (int i = 0; i < 4; ++i) {
      const auto expected = ReadAll(folder / ("frame-" + std::to_string(i) + ".rgb"));
      ASSERT_EQ(expected.size(), static_cast<std::size_t>(Side * Side * 3));
      int differing = 0;
      for (std::size_t p = 0; p < expected.size(); p += 3)
        if (expected[p] != painted[i][p] || expected[p + 1] != painted[i][p + 1] || expected[p + 2] != painted[i][p + 2])
          ++differing;
      EXPECT_EQ(differing, 0) << "frame " << i << (threaded ? " threaded" : "");
    }
  }
}
