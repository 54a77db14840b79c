/*
 * Helpers for the colour-reduction and frame-import tests: per-test temp folders, shell tools
 * whose standard output is captured, and two decoders that turn a file into pixels to judge.
 * ImageMagick gives the first frame's pixels, and giflib gives one frame's raw indices and active
 * map. MakeTestPicture makes a repeatable 24-bit source picture, and RgbOf reads a bitmap back as
 * RGB triplets.
 */
#include "dib_testutil.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <random>
#include <sstream>

namespace dibtest {

std::filesystem::path TempDir() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // Outside a running test the folder is named dib; inside, suite Reduce and test Keeps/0 give
  // Reduce_Keeps_0.
  std::string name = info ? std::string(info->test_suite_name()) + "_" + info->name() : "dib";
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  const auto dir = std::filesystem::path(TARNIVO_TEST_TMP) / "dib" / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

CommandResult Run(const std::string& command) {
  CommandResult result;
  // Only standard output is captured; callers add their own redirections.
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return result;
  std::array<char, 65536> buffer;
  std::size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) result.output.append(buffer.data(), n);
  const int status = ::pclose(pipe);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::string Quote(const std::filesystem::path& path) {
  std::string out = "'";
  for (char c : path.string()) {
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  return out + "'";
}

RgbImage MagickDecode(const std::filesystem::path& file) {
  RgbImage image;
  // The [0] sits inside the quotes, so it picks the first frame without the shell touching it;
  // stderr joins the output so a failure shows its message.
  const CommandResult size = Run("identify -format '%w %h\\n' " + Quote(file.string() + "[0]") + " 2>&1");
  EXPECT_EQ(size.exitCode, 0) << size.output;
  std::istringstream(size.output) >> image.width >> image.height;
  // Stderr is discarded here, since anything it wrote would mix with the pixel bytes.
  const CommandResult pixels = Run("convert " + Quote(file.string() + "[0]") + " -depth 8 rgb:- 2>/dev/null");
  EXPECT_EQ(pixels.exitCode, 0);
  image.rgb.assign(pixels.output.begin(), pixels.output.end());
  // Failures are recorded with EXPECT, and the image is still returned, possibly empty.
  EXPECT_EQ(image.rgb.size(), static_cast<std::size_t>(image.width) * image.height * 3) << file;
  return image;
}

GifFrame GiflibDecodeFirst(const std::filesystem::path& file, int frame) {
  GifFrame out;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(file.c_str(), &error);
  EXPECT_NE(gif, nullptr) << GifErrorString(error);
  if (!gif) return out;
  const int slurp = DGifSlurp(gif);
  EXPECT_EQ(slurp, GIF_OK) << GifErrorString(gif->Error);
  // The frame count and screen size are filled even when slurping fails; the frame's own fields
  // are filled only when that frame exists.
  out.frameCount = gif->ImageCount;
  out.screenWidth = gif->SWidth;
  out.screenHeight = gif->SHeight;
  if (slurp == GIF_OK && frame < gif->ImageCount) {
    const SavedImage& image = gif->SavedImages[frame];
    out.left = image.ImageDesc.Left;
    out.top = image.ImageDesc.Top;
    out.width = image.ImageDesc.Width;
    out.height = image.ImageDesc.Height;
    out.indices.assign(image.RasterBits, image.RasterBits + static_cast<std::size_t>(out.width) * out.height);
    // A local map wins over the global one, and with neither, colorMap stays empty.
    const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
    if (map)
      for (int i = 0; i < map->ColorCount; ++i) {
        out.colorMap.push_back(map->Colors[i].Red);
        out.colorMap.push_back(map->Colors[i].Green);
        out.colorMap.push_back(map->Colors[i].Blue);
      }
    GraphicsControlBlock gcb;
    if (DGifSavedExtensionToGCB(gif, frame, &gcb) == GIF_OK) out.transparentIndex = gcb.TransparentColor;
  }
  DGifCloseFile(gif, &error);
  return out;
}

std::unique_ptr<TBitmap> MakeTestPicture(int width, int height, unsigned seed) {
  auto picture = std::make_unique<TBitmap>(width, height, pf24bit);
  TBitmap& bitmap = *picture;
  // The fixed seed draws the same noise in the same order, so a seed gives the same picture each
  // time.
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> noise(-6, 6);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = bitmap.ScanLine(y);
    for (int x = 0; x < width; ++x) {
      // A sky-like vertical gradient, a warm horizontal one, a disc and a bar.
      int r = 40 + 180 * x / std::max(1, width - 1);
      int g = 60 + 120 * y / std::max(1, height - 1);
      int b = 200 - 150 * y / std::max(1, height - 1);
      const int dx = x - width / 3, dy = y - height / 2, rad = std::min(width, height) / 4;
      // Inside a disc whose radius is a quarter of the shorter side, centred at (width/3,
      // height/2), green falls from 200 at the centre toward 100 at the rim.
      if (dx * dx + dy * dy < rad * rad) r = 230, g = 200 - (dx * dx + dy * dy) * 100 / std::max(1, rad * rad), b = 40;
      if (x > width * 2 / 3 && x < width * 2 / 3 + width / 10) r = 20, g = 110, b = 60;
      // Noise from -6 to 6 is added to each channel, and the result is clamped to 0..255 below.
      r += noise(random);
      g += noise(random);
      b += noise(random);
      // Each pixel is stored blue, green, red.
      row[3 * x] = static_cast<std::uint8_t>(std::clamp(b, 0, 255));
      row[3 * x + 1] = static_cast<std::uint8_t>(std::clamp(g, 0, 255));
      row[3 * x + 2] = static_cast<std::uint8_t>(std::clamp(r, 0, 255));
    }
  }
  return picture;
}

std::vector<std::uint8_t> RgbOf(const TBitmap& bitmap) {
  std::vector<std::uint8_t> out;
  out.reserve(static_cast<std::size_t>(bitmap.Width()) * bitmap.Height() * 3);
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x) {
      const COLORREF c = bitmap.GetPixelRGB(x, y);
      out.push_back(GetRValue(c));
      out.push_back(GetGValue(c));
      out.push_back(GetBValue(c));
    }
  return out;
}

}  // namespace dibtest
