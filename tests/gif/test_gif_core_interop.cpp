// The colour tables and the header as written, judged by giflib in-process and by giftext.
#include <gtest/gtest.h>

#include "core_testutil.h"
#include "gif/gif_extensions.h"
#include "gif/gif_image.h"
#include "gif/gif_support.h"

using coretest::AddFrame;
using coretest::Bytes;
using coretest::Rgb;

namespace {

// Saves the whole image into a memory stream and returns its bytes.
Bytes Save(TGIFImage& image) {
  TMemoryStream s;
  image.SaveToStream(s);
  return s.Bytes();
}

// Packs an Rgb triple into a TColor with red lowest; {1,2,3} gives 1 + 512 + 196608 = 197121.
TColor ColorOf(const Rgb& c) { return c[0] + c[1] * 256 + c[2] * 65536; }

}  // namespace

// Cases cover a global table alone, global and local together, a local table alone, a sorted
// global table with an aspect byte, and a local table larger than the global one.
TEST(GifCoreInterop, ColourTablesAndHeaderAsGiflibReadsThem) {
  struct Case {
    const char* name;
    int globalColors;
    int localColors;
    std::uint8_t aspect;
    bool sortGlobal;
  } cases[] = {
      {"global 5, no local", 5, 0, 0, false},
      {"global 2, local 3", 2, 3, 0, false},
      {"no global, local 129", 0, 129, 0, false},
      {"global 256 sorted, aspect 49", 256, 0, 49, true},
      {"global 16, local 256", 16, 256, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGIFImage image;
    std::vector<Rgb> global, local;
    for (int i = 0; i < c.globalColors; ++i) {
      // Global colours are i, 255-i and i*7, each wrapped to a byte, so neighbouring entries
      // always differ.
      global.push_back({std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i * 7)});
      image.GlobalColorTable().AppendColor(ColorOf(global.back()));
    }
    std::vector<TColor> localColors;
    for (int i = 0; i < c.localColors; ++i) {
      local.push_back({std::uint8_t(i * 3), std::uint8_t(i), std::uint8_t(200 - i / 2)});
      localColors.push_back(ColorOf(local.back()));
    }
    // Pixel values must stay inside whichever table the frame uses, and a local table takes
    // precedence.
    const int colors = c.localColors > 0 ? c.localColors : c.globalColors;
    const int width = 37, height = 11;
    Bytes pixels(std::size_t(width) * height);
    // In the sorted case only indices 0..6 appear, so the sort must keep exactly 7 colours.
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = std::uint8_t(c.sortGlobal ? i % 7 : i % colors);
    TGIFSubImage* made = AddFrame(image, 0, 0, width, height, pixels, localColors);
    if (c.sortGlobal) {
      // The sort renumbers the pixels and keeps only the 7 colours in use.
      ASSERT_TRUE(image.GlobalColorTable().SortByUsage());
      ASSERT_EQ(image.GlobalColorTable().ColorCount(), 7);
      global.clear();
      for (int i = 0; i < 7; ++i) {
        const TColor col = image.GlobalColorTable().ColorAt(i);
        // The expected global table is rebuilt from the sorted table by unpacking each TColor back
        // into red, green and blue.
        global.push_back({std::uint8_t(col & 0xFF), std::uint8_t((col >> 8) & 0xFF), std::uint8_t((col >> 16) & 0xFF)});
      }
      // The sort renumbered the frame's pixels, so the expected pixels are re-read from the frame.
      pixels.assign(made->PixelData(), made->PixelData() + made->PixelDataSize());
    }
    // The background is index 1 when the global table has at least two colours, otherwise 0.
    image.FileHeader().BackgroundIndex = std::uint8_t(c.globalColors > 1 ? 1 : 0);
    image.FileHeader().PixelAspect = c.aspect;

    const Bytes bytes = Save(image);
    const coretest::GiflibImage judged = coretest::GiflibDecode(bytes);
    EXPECT_EQ(judged.width, width);
    EXPECT_EQ(judged.height, height);
    EXPECT_EQ(judged.aspect, c.aspect);
    EXPECT_EQ(judged.background, image.FileHeader().BackgroundIndex);
    // giflib reports a colour resolution one higher than MaxColorResolution returns.
    EXPECT_EQ(judged.colorResolution, image.MaxColorResolution() + 1);
    EXPECT_EQ(judged.globalSorted, c.sortGlobal);

    // The global table comes back padded with black up to a power of two.
    ASSERT_EQ(judged.globalMap.size(), global.empty() ? 0u : std::size_t(1) << BitsForColors(int(global.size())));
    for (std::size_t i = 0; i < judged.globalMap.size(); ++i)
      EXPECT_EQ(judged.globalMap[i], i < global.size() ? global[i] : (Rgb{0, 0, 0})) << i;
    ASSERT_EQ(judged.frames.size(), 1u);
    const auto& frame = judged.frames[0];
    // A local table of 129 colours comes back from giflib with 256 entries, the rest black.
    ASSERT_EQ(frame.localMap.size(), c.localColors ? std::size_t(1) << BitsForColors(c.localColors) : 0u);
    for (std::size_t i = 0; i < frame.localMap.size(); ++i)
      EXPECT_EQ(frame.localMap[i], i < local.size() ? local[i] : (Rgb{0, 0, 0})) << i;
    EXPECT_EQ(frame.pixels, pixels);

    // The version says what the file uses.
    EXPECT_EQ(std::string(bytes.begin() + 3, bytes.begin() + 6), c.sortGlobal || c.aspect ? "89a" : "87a");
  }
}

// Writes a six-colour, 64x48 file to disk and checks the header fields in the text the giftext
// tool prints for it.
TEST(GifCoreInterop, GiftextReadsTheWrittenHeader) {
  const auto dir = coretest::FreshDir("giftext_header");
  TGIFImage image;
  for (int i = 0; i < 6; ++i) image.GlobalColorTable().AppendColor(i * 0x102030);
  image.FileHeader().BackgroundIndex = 3;
  Bytes pixels(64 * 48);
  // Each row holds one index, row number mod 6, so every index appears in the frame.
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = std::uint8_t(i / 64 % 6);
  AddFrame(image, 0, 0, 64, 48, pixels);
  const auto file = dir / "header.gif";
  image.WriteToFile(file);

  const auto result = coretest::Run("giftext -c " + coretest::Quote(file));
  // A failing giftext run prints its output with the assertion.
  ASSERT_EQ(result.exitCode, 0) << result.output;
  const std::string& text = result.output;
  EXPECT_NE(text.find("Screen Size - Width = 64, Height = 48."), std::string::npos) << text;
  EXPECT_NE(text.find("ColorResolution = 3"), std::string::npos) << text;
  EXPECT_NE(text.find("BackGround = 3"), std::string::npos) << text;
  EXPECT_NE(text.find("Has Global Color Map."), std::string::npos) << text;
  EXPECT_NE(text.find("Image Size - Left = 0, Top = 0, Width = 64, Height = 48."), std::string::npos) << text;
  EXPECT_NE(text.find("GIF file terminated normally."), std::string::npos) << text;
}
