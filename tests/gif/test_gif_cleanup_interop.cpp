// The clean-up and the colour-table merge keep what an animation shows: ImageMagick's coalesced
// frames and gifdiff agree before and after, the timing and the loop count stay, the file shrinks.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cleanup_testutil.h"
#include "gif/gif_cleanup.h"
#include "gif/gif_frame.h"
#include "gif/gif_image.h"

namespace fs = std::filesystem;
using namespace cleanup_test;

namespace {

constexpr int W = 64, H = 48;

std::vector<TColor> Colors(int n, int salt) {
  std::vector<TColor> c;
  for (int i = 0; i < n; ++i) {
    const int v = i * 53 + salt * 17;
    c.push_back(TColor((v * 5) & 0xFF) | (TColor((v * 3 + 40) & 0xFF) << 8) | (TColor((200 - v) & 0xFF) << 16));
  }
  return c;
}

// A picture as colour indices into `colors`, drawn into frames that may hold the colours in another
// order (`order[k]` is the table index of colour k).
struct Canvas {
  std::vector<std::uint8_t> px = std::vector<std::uint8_t>(W * H);
  void Bands() {
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) px[y * W + x] = static_cast<std::uint8_t>(y < 16 ? 0 : y < 32 ? 1 : 2);
  }
  void Box(int left, int top, int w, int h, int color) {
    for (int y = top; y < top + h; ++y)
      for (int x = left; x < left + w; ++x)
        if (x >= 0 && x < W && y >= 0 && y < H) px[y * W + x] = static_cast<std::uint8_t>(color);
  }
};

std::vector<std::uint8_t> Through(const std::vector<std::uint8_t>& px, const std::vector<int>& order) {
  std::vector<std::uint8_t> out(px.size());
  for (std::size_t i = 0; i < px.size(); ++i) out[i] = static_cast<std::uint8_t>(order[px[i]]);
  return out;
}

// Flat bands, a square that moves (and stops for two identical frames) and a dot that blinks; every
// frame covers the screen. On a global table, or on local tables that list the colours in another
// order every other frame.
std::unique_ptr<TGIFImage> MovingSquare(bool global) {
  auto image = std::make_unique<TGIFImage>();
  const auto colors = Colors(12, 1);
  std::vector<int> straight(12), turned(12);
  for (int k = 0; k < 12; ++k) {
    straight[k] = k;
    turned[k] = 11 - k;
  }
  std::vector<TColor> reversed(colors.rbegin(), colors.rend());
  if (global)
    for (TColor c : colors) image->GlobalColorTable().AppendColor(c);
  const int positions[] = {0, 4, 8, 12, 12, 12, 16, 20, 24, 28};
  for (int i = 0; i < 10; ++i) {
    Canvas c;
    c.Bands();
    c.Box(positions[i], 10, 6, 6, 5);
    if (positions[i] != 12 && i % 2 == 0) c.Box(50, 40, 3, 3, 7);
    const bool turn = !global && i % 2 == 1;
    FrameSpec s{0, 0, W, H, global ? std::vector<TColor>{} : (turn ? reversed : colors),
                Through(c.px, turn ? turned : straight), 8, 0, -1, i == 0};
    AddFrame(*image, s);
  }
  return image;
}

// A background, then small sprites with transparency that are disposed to the background or
// restored to what was before, some standing still, some with borders that are transparent.
std::unique_ptr<TGIFImage> Sprites() {
  auto image = std::make_unique<TGIFImage>();
  const auto colors = Colors(10, 2);  // index 9 serves as the sprites' transparent colour
  Canvas background;
  background.Bands();
  background.Box(20, 20, 10, 10, 3);
  AddFrame(*image, {0, 0, W, H, colors, background.px, 10, 1, -1, true});
  struct Sprite {
    int x, y, disposal;
  };
  const Sprite sprites[] = {{2, 2, 2}, {10, 4, 3}, {10, 4, 3}, {18, 6, 1}, {18, 6, 1}, {26, 8, 2}, {34, 10, 0}, {40, 12, 3}};
  int color = 4;
  for (const Sprite& s : sprites) {
    std::vector<std::uint8_t> px(16 * 16, 9);
    for (int y = 3; y < 13; ++y)
      for (int x = 2; x < 12; ++x) px[y * 16 + x] = static_cast<std::uint8_t>((x + y) % 3 == 0 ? color : 6);
    AddFrame(*image, {s.x, s.y, 16, 16, colors, px, 6, s.disposal, 9});
    color = color == 4 ? 5 : 4;
  }
  // A full frame again at the end, partly equal to what is on screen.
  Canvas last = background;
  last.Box(0, 0, 8, 8, 7);
  AddFrame(*image, {0, 0, W, H, colors, last.px, 12, 0});
  return image;
}

// Sprites on the global table, disposed to the background, so the background colour shows: one the
// pixels use, or one that no pixel uses.
std::unique_ptr<TGIFImage> GlobalSprites(bool usedBackground) {
  auto image = std::make_unique<TGIFImage>();
  for (TColor c : Colors(11, 4)) image->GlobalColorTable().AppendColor(c);
  image->FileHeader().BackgroundIndex = usedBackground ? 3 : 10;
  Canvas background;
  background.Bands();
  background.Box(20, 20, 10, 10, 3);
  AddFrame(*image, {0, 0, W, H, {}, background.px, 10, 1, -1, true});
  const int places[][2] = {{2, 2}, {12, 6}, {12, 6}, {30, 20}, {44, 28}};
  for (int i = 0; i < 5; ++i) {
    std::vector<std::uint8_t> px(16 * 16, 9);
    for (int y = 4; y < 12; ++y)
      for (int x = 4; x < 12; ++x) px[y * 16 + x] = static_cast<std::uint8_t>(4 + (x * y + i) % 4);
    AddFrame(*image, {places[i][0], places[i][1], 16, 16, {}, px, 6, i == 3 ? 3 : 2, 9});
  }
  AddFrame(*image, {0, 0, W, H, {}, background.px, 12, 0});
  return image;
}

// A sprite that blinks over a still picture by being restored to what was before it: the frames
// between the blinks repeat the picture and so become blank, yet they still show something.
std::unique_ptr<TGIFImage> Blinking() {
  auto image = std::make_unique<TGIFImage>();
  const auto colors = Colors(9, 5);
  Canvas picture;
  picture.Bands();
  picture.Box(8, 8, 20, 12, 4);
  std::vector<std::uint8_t> sprite(12 * 12, 6);
  for (int i = 0; i < 12; ++i) sprite[i * 12 + i] = 7;
  // The repeats cover only the left of the picture, away from the sprite.
  std::vector<std::uint8_t> left;
  for (int y = 0; y < H; ++y) left.insert(left.end(), picture.px.begin() + y * W, picture.px.begin() + y * W + 28);
  for (int i = 0; i < 4; ++i) {
    if (i == 0) AddFrame(*image, {0, 0, W, H, colors, picture.px, 9, 1, -1, true});
    else AddFrame(*image, {0, 0, 28, H, colors, left, 9, 1});
    AddFrame(*image, {30 + i * 4, 20, 12, 12, colors, sprite, 5, 3});
  }
  return image;
}

// Frames on the global table beside frames with local tables of other colour sets, and frames
// that already have transparency; all colours together stay within 256.
std::unique_ptr<TGIFImage> MixedTables() {
  auto image = std::make_unique<TGIFImage>();
  const auto shared = Colors(20, 3);
  for (TColor c : shared) image->GlobalColorTable().AppendColor(c);
  for (int i = 0; i < 8; ++i) {
    Canvas c;
    c.Bands();
    c.Box(4 + i * 5, 6 + i * 2, 9, 7, 4 + i % 6);
    c.Box(30, 30, 12, 4, 10 + (i / 3) % 5);
    if (i % 3 == 0) {
      AddFrame(*image, {0, 0, W, H, {}, c.px, 7, 0, -1, i == 0});
    } else {
      // Its own table: the shared colours plus a few of its own, with a transparent hole.
      auto local = shared;
      for (TColor extra : Colors(3, 10 + i)) local.push_back(extra);
      c.Box(56, 0, 8, 8, 20 + i % 3);
      const bool hole = i % 2 == 0;
      if (hole) c.Box(0, 40, 6, 8, 22);
      AddFrame(*image, {0, 0, W, H, local, c.px, 7, 0, hole ? 22 : -1});
    }
  }
  return image;
}

void ExpectSameShowing(const fs::path& before, const fs::path& after, const std::string& what) {
  SCOPED_TRACE(what);
  const Appearance a = CoalescedAppearance(before);
  const Appearance b = CoalescedAppearance(after);
  ASSERT_EQ(a.Width, b.Width);
  ASSERT_EQ(a.Height, b.Height);
  ASSERT_EQ(a.Shows.size(), b.Shows.size());
  for (std::size_t i = 0; i < a.Shows.size(); ++i) {
    EXPECT_EQ(a.Shows[i].Delay, b.Shows[i].Delay) << "showing " << i;
    EXPECT_TRUE(a.Shows[i].Rgba == b.Shows[i].Rgba) << "showing " << i;
  }
  std::string diff;
  EXPECT_EQ(Run("gifdiff -w " + Quote(before) + " " + Quote(after) + " 2>&1", &diff), 0) << diff;
  const GifTiming ta = ReadTiming(before), tb = ReadTiming(after);
  EXPECT_EQ(ta.TotalDelay(), tb.TotalDelay());
  EXPECT_EQ(ta.HasLoop, tb.HasLoop);
  EXPECT_EQ(ta.LoopCount, tb.LoopCount);
  EXPECT_LE(fs::file_size(after), fs::file_size(before));
}

struct Animation {
  const char* name;
  std::function<std::unique_ptr<TGIFImage>()> make;
};

class AppearanceKept : public ::testing::TestWithParam<Animation> {};

TEST_P(AppearanceKept, CleanUpAndMergeShowTheSame) {
  const Animation& animation = GetParam();
  const fs::path dir = FreshDir(std::string("appearance_") + animation.name);
  const fs::path before = dir / "before.gif";
  Save(*animation.make(), before);
  for (const TFrameCleanup options : {TFrameCleanup{0x17}, CleanupAll}) {
    auto image = animation.make();
    const int framesBefore = image->FrameList().ItemCount();
    image->CleanUpFrames(options, ReduceNone, DitherNearest, 8);
    EXPECT_LE(image->FrameList().ItemCount(), framesBefore);
    const std::string tag = "options " + std::to_string(EnumValue(options));
    const fs::path cleaned = dir / ("cleaned_" + std::to_string(EnumValue(options)) + ".gif");
    Save(*image, cleaned);
    ExpectSameShowing(before, cleaned, tag);

    image->MergeColorTables();
    for (int i = 0; i < image->FrameList().ItemCount(); ++i)
      EXPECT_EQ(image->FrameList().FrameAt(i)->LocalColorTable().ColorCount(), 0);
    const fs::path merged = dir / ("merged_" + std::to_string(EnumValue(options)) + ".gif");
    Save(*image, merged);
    ExpectSameShowing(before, merged, tag + " and merged");
  }
}

INSTANTIATE_TEST_SUITE_P(Animations, AppearanceKept,
                         ::testing::Values(Animation{"moving_square_local", [] { return MovingSquare(false); }},
                                           Animation{"moving_square_global", [] { return MovingSquare(true); }},
                                           Animation{"sprites", Sprites},
                                           Animation{"global_sprites", [] { return GlobalSprites(true); }},
                                           Animation{"global_sprites_unused_background", [] { return GlobalSprites(false); }},
                                           Animation{"blinking", Blinking}, Animation{"mixed_tables", MixedTables}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
