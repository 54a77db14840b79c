// The work image: write parameters, layers and alpha, colour operations, colour reduction, and the
// writers' refusals, which leave no file behind.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "gdi/exceptions.h"
#include "gif/gif_image.h"
#include "imaging/color_reduction.h"
#include "imaging/image_view.h"
#include "imaging/monochrome.h"
#include "imaging_test_support.h"
#include "size_limited_child.h"

namespace {

// Slot 0 of the icon tables asks for 64 x 64 at 8 bits. Slots 1 to 15 are zero, which the refusal
// cases below rely on when they change only slot 0.
TEST(WorkImage, WriteParameterDefaults) {
  TImageEnView view;
  const TIOParamsVals& p = GetViewIO(view).Params;
  EXPECT_EQ(p.BitsPerSample, 8);
  EXPECT_EQ(p.SamplesPerPixel, 3);
  EXPECT_EQ(p.TiffCompression, ioTIFF_UNCOMPRESSED);
  EXPECT_EQ(p.TiffJpegQuality, 80);
  EXPECT_TRUE(p.TgaCompressed);
  EXPECT_FALSE(p.ExifPresent);
  EXPECT_TRUE(p.ExifMake.empty());
  EXPECT_EQ(p.IconSizes[0], (TIconSize{64, 64}));
  EXPECT_EQ(p.IconBitCounts[0], 8);
  for (std::size_t i = 1; i < 16; ++i) {
    EXPECT_EQ(p.IconSizes[i], (TIconSize{0, 0}));
    EXPECT_EQ(p.IconBitCounts[i], 0);
  }
}

// The parameters belong to the IO object, not the picture, so refilling the bitmap or writing a
// file leaves them as set. The BMP honours 1 bit per sample and reads back as `pf1bit`.
TEST(WorkImage, ParametersOutliveThePictureAndEachWrite) {
  const auto dir = FreshTestDir("params");
  TImageEnView view;
  TImageEnIO& io = GetViewIO(view);
  io.Params.BitsPerSample = 1;
  io.Params.SamplesPerPixel = 1;
  Fill(view.IOBitmap(), 8, 8, [](int x, int) { return Bgr{x < 4 ? 0 : 255, x < 4 ? 0 : 255, x < 4 ? 0 : 255}; });
  io.SaveBmpFile(dir / "a.bmp");
  Fill(view.IOBitmap(), 8, 8, [](int, int) { return Bgr{10, 20, 30}; });
  EXPECT_EQ(io.Params.BitsPerSample, 1);
  io.SaveJpegFile(dir / "b.jpg");  // JPEG is written in colour whatever the depth says
  EXPECT_EQ(io.Params.SamplesPerPixel, 1);
  TBitmap back;
  back.LoadFromFile(dir / "a.bmp");
  EXPECT_EQ(back.PixelFormat(), pf1bit);
}

// `AddLayer` returns the new index and makes it current. Once the two layers are merged, index 1
// is gone, and both it and -1 raise `EListError`.
TEST(WorkImage, LayersMergeIntoOne) {
  TImageEnView view;
  Fill(view.IOBitmap(), 2, 1, [](int, int) { return Bgr{100, 100, 100}; });
  EXPECT_EQ(view.AddLayer(), 1);
  EXPECT_EQ(view.CurrentLayer(), 1);
  EXPECT_EQ(view.LayersCount(), 2);
  Fill(view.LayerAt(1).Bitmap(), 2, 1, [](int, int) { return Bgr{7, 8, 9}; });
  view.MergeLayers(0, 1);  // a normal layer covers the one below
  EXPECT_EQ(view.LayersCount(), 1);
  EXPECT_EQ(PixelAt(view.IOBitmap(), 0, 0), (Bgr{7, 8, 9}));
  EXPECT_THROW(view.LayerAt(1), EListError);
  EXPECT_THROW(view.LayerAt(-1), EListError);
}

// With a zero tolerance, only the pixel exactly equal to white gets alpha 0; the pixel off by 5 in
// one channel keeps 255. Assigning a new bitmap discards the alpha.
TEST(WorkImage, TransparencyFollowsTheColourRangeAndEndsWithThePicture) {
  TImageEnView view;
  Fill(view.IOBitmap(), 3, 1, [](int x, int) { return x == 1 ? Bgr{255, 255, 255} : Bgr{250, 255, 255}; });
  const TRGB white = ColorToTriple(clWhite);
  EXPECT_EQ(white, (TRGB{255, 255, 255}));
  EXPECT_EQ(ColorToTriple(clRed), (TRGB{0, 0, 255}));
  GetViewProc(view).SetColorRangeTransparent(white, white, 0);
  EXPECT_EQ(view.CurrentLayerObject().Alpha, (std::vector<std::uint8_t>{255, 0, 255}));
  TBitmap other;
  Fill(other, 3, 1, [](int, int) { return Bgr{1, 1, 1}; });
  view.IOBitmap().Assign(&other);
  EXPECT_TRUE(view.CurrentLayerObject().Alpha.empty());
}

// Grey uses weights 21, 71 and 8 with integer division: (55 * 21 + 155 * 71 + 205 * 8) / 100 =
// 13800 / 100 = 138.
TEST(WorkImage, GrayAndNegative) {
  TImageEnView view;
  Fill(view.IOBitmap(), 1, 1, [](int, int) { return Bgr{200, 100, 50}; });
  GetViewProc(view).MakeNegative();
  EXPECT_EQ(PixelAt(view.IOBitmap(), 0, 0), (Bgr{55, 155, 205}));
  GetViewProc(view).MakeGray();
  const int g = (55 * 21 + 155 * 71 + 205 * 8) / 100;
  EXPECT_EQ(PixelAt(view.IOBitmap(), 0, 0), (Bgr{g, g, g}));
}

// A picture with exactly n distinct colours.
void ColourCount(TBitmap& bitmap, int n) {
  // The grid is 32 wide with one more row than n needs. Pixel index i runs in row order, clamped
  // to n - 1, so pixels past n repeat the last colour. For n = 100 that is 32 x 5, and its last 60
  // pixels show colour 99.
  Fill(bitmap, 32, (n + 31) / 32 + 1, [&](int x, int y) {
    const int i = std::min(n - 1, y * 32 + x);
    return Bgr{(i * 7) & 255, (i * 13) & 255, i >> 1};
  });
}

// The result counts the distinct colours the indices actually use, with red in the low byte,
// rather than the size of the palette.
std::set<std::uint32_t> DistinctColours(const TIndexedPicture& p) {
  std::set<std::uint32_t> s;
  for (std::uint8_t i : p.Indices) {
    const RGBQUAD q = p.Colors.at(i);
    s.insert(q.rgbRed | (q.rgbGreen << 8) | (q.rgbBlue << 16));
  }
  return s;
}

// When the colour count fits in 2^bits, every pixel must map back to its exact colour.
TEST(ColourReduction, FewColoursAreKeptExactly) {
  struct Case {
    int colours, bits;
  } cases[] = {{256, 8}, {100, 8}, {16, 4}, {2, 1}, {1, 1}};
  for (const Case& c : cases) {
    TBitmap bitmap;
    ColourCount(bitmap, c.colours);
    const TIndexedPicture p = ReduceColors(bitmap, c.bits);
    ASSERT_LE(p.Colors.size(), std::size_t(1) << c.bits);
    for (int y = 0; y < bitmap.Height(); ++y)
      for (int x = 0; x < bitmap.Width(); ++x) {
        const RGBQUAD q = p.Colors[p.At(x, y)];
        ASSERT_EQ((Bgr{q.rgbRed, q.rgbGreen, q.rgbBlue}), PixelAt(bitmap, x, y)) << c.colours << " colours";
      }
  }
}

// With more colours than slots, the palette must still fit and must use more than half the slots,
// for example more than 128 at 8 bits.
TEST(ColourReduction, ManyColoursGetAQuantisedPalette) {
  struct Case {
    int colours, bits;
  } cases[] = {{257, 8}, {1000, 8}, {17, 4}, {300, 4}};
  for (const Case& c : cases) {
    TBitmap bitmap;
    ColourCount(bitmap, c.colours);
    const TIndexedPicture p = ReduceColors(bitmap, c.bits);
    EXPECT_LE(p.Colors.size(), std::size_t(1) << c.bits);
    EXPECT_GT(DistinctColours(p).size(), std::size_t(1) << (c.bits - 1)) << c.colours;
  }
}

// One bit sends even colour pictures through the monochrome lookup. 250, 0, 0 gives 77 * 250 =
// 19250, which is 32512 or below, so black; 0, 255, 0 gives 150 * 255 = 38250, so white.
TEST(ColourReduction, OneBitOfManyColoursGoesThroughTheMonochromeReducer) {
  TBitmap bitmap;
  Fill(bitmap, 4, 1, [](int x, int) { return std::array<Bgr, 4>{Bgr{127, 127, 127}, Bgr{128, 128, 128}, Bgr{250, 0, 0}, Bgr{0, 255, 0}}[x]; });
  const TIndexedPicture p = ReduceColors(bitmap, 1);
  const auto grey = [&](int x) { const RGBQUAD q = p.Colors[p.At(x, 0)]; return Bgr{q.rgbRed, q.rgbGreen, q.rgbBlue}; };
  EXPECT_EQ(grey(0), (Bgr{0, 0, 0}));
  EXPECT_EQ(grey(1), (Bgr{255, 255, 255}));
  EXPECT_EQ(grey(2), (Bgr{0, 0, 0}));
  EXPECT_EQ(grey(3), (Bgr{255, 255, 255}));
}

// A palette source keeps its own table and indices. Entry i stores i in `rgbBlue`, so entry 9
// reads back as 9.
TEST(ColourReduction, PaletteBitmapsKeepTheirTable) {
  TBitmap bitmap(5, 5, pf4bit);
  std::vector<RGBQUAD> table(16);
  for (int i = 0; i < 16; ++i) table[static_cast<std::size_t>(i)] = RGBQUAD{static_cast<std::uint8_t>(i), 0, 0, 0};
  bitmap.SetColorTable(table);
  bitmap.SetPixelValue(2, 3, 9);
  const TIndexedPicture p = ReduceColors(bitmap, 8);
  EXPECT_EQ(p.Colors.size(), 16u);
  EXPECT_EQ(p.At(2, 3), 9);
  EXPECT_EQ(p.Colors[9].rgbBlue, 9);
}

// Grey levels rise by 32 per column, so column 3 (96) becomes black and column 4 (128) becomes
// white.
TEST(BlackWhite, BmpConversionEndsOneBitAndKeepsTheDefaultBits) {
  TBitmap bitmap;
  Fill(bitmap, 8, 2, [](int x, int) { return Bgr{x * 32, x * 32, x * 32}; });
  // The unit-wide value the caller had is the one it has afterwards, whatever it was.
  const int before = DefaultQuantizeBits;
  DefaultQuantizeBits = 5;
  ConvertToBlackWhiteBmp(bitmap, 0);
  EXPECT_EQ(DefaultQuantizeBits, 5);
  // The caller's own value is put back so later tests see what they had before.
  DefaultQuantizeBits = before;
  EXPECT_EQ(bitmap.PixelFormat(), pf1bit);
  EXPECT_EQ(PixelAt(bitmap, 3, 0), (Bgr{0, 0, 0}));    // 96
  EXPECT_EQ(PixelAt(bitmap, 4, 1), (Bgr{255, 255, 255}));  // 128
}

// Every case is run twice, onto no file and onto a file holding "keep". Each save must raise
// without creating the file or changing the old one.
TEST(Writers, RefusalsLeaveNoFileAndKeepAnExistingOne) {
  struct Case {
    const char* name;
    const char* file;
    std::function<void(TIOParamsVals&)> set;
    bool empty = false;
  } cases[] = {
      {"TIFF JPEG of a palette picture", "x.tif", [](TIOParamsVals& p) { p.SamplesPerPixel = 1; p.TiffCompression = ioTIFF_JPEG; }},
      {"unknown TIFF compression", "x.tif", [](TIOParamsVals& p) { p.TiffCompression = 3; }},
      {"16 bits per sample", "x.bmp", [](TIOParamsVals& p) { p.BitsPerSample = 16; }},
      {"two samples", "x.png", [](TIOParamsVals& p) { p.SamplesPerPixel = 2; }},
      {"JPEG quality 0", "x.jpg", [](TIOParamsVals& p) { p.JpegQuality = 0; }},
      {"icon of 24 bits", "x.ico", [](TIOParamsVals& p) { p.IconBitCounts[0] = 24; }},
      {"icon of 300 pixels", "x.ico", [](TIOParamsVals& p) { p.IconSizes[0] = {300, 300}; }},
      {"empty picture", "x.pcx", [](TIOParamsVals&) {}, true},
      {"empty picture", "x.jp2", [](TIOParamsVals&) {}, true},
      {"unknown extension", "x.xyz", [](TIOParamsVals&) {}},
  };
  const auto dir = FreshTestDir("refusals");
  for (const Case& c : cases) {
    for (bool existing : {false, true}) {
      const auto path = dir / c.file;
      std::filesystem::remove(path);
      // This file is written before the save so the test can prove a refused save leaves existing
      // content untouched.
      if (existing) std::ofstream(path) << "keep";
      TImageEnView view;
      if (!c.empty) Fill(view.IOBitmap(), 6, 4, [](int x, int) { return Bgr{x * 40, 0, 0}; });
      c.set(GetViewIO(view).Params);
      // The refusal must come out as an `Exception` from `SaveByExtension`, whether it is a bad
      // parameter, an empty picture or an unknown extension.
      EXPECT_THROW(GetViewIO(view).SaveByExtension(path), Exception) << c.name;
      if (existing) {
        std::ifstream in(path);
        std::string text;
        in >> text;
        EXPECT_EQ(text, "keep") << c.name;
      } else {
        EXPECT_FALSE(std::filesystem::exists(path)) << c.name;
      }
    }
  }
}

// A PCX line's byte count is even and has 16 bits, so at a byte per pixel (8 and 24 bits) the
// widest picture is 65534; one bit per plane fits 65535, and the height is not bound by it.
TEST(Writers, PcxLinesFitTheirSixteenBitCount) {
  struct Case {
    int width, height, bits, samples;
    bool fits;
  } cases[] = {
      {65535, 1, 8, 1, false}, {65535, 1, 8, 3, false}, {65534, 1, 8, 1, true}, {65534, 1, 8, 3, true},
      {65535, 1, 4, 1, true},  {65535, 1, 1, 1, true},  {1, 65535, 8, 1, true},
  };
  const auto dir = FreshTestDir("pcx-width");
  for (const Case& c : cases) {
    for (TIOFileType type : {TIOFileType::Pcx, TIOFileType::Dcx}) {
      const auto path = dir / (type == TIOFileType::Pcx ? "x.pcx" : "x.dcx");
      std::filesystem::remove(path);
      TImageEnView view;
      Fill(view.IOBitmap(), c.width, c.height, [](int x, int y) { return Bgr{x % 7 * 30, y % 5 * 50, 90}; });
      GetViewIO(view).Params.BitsPerSample = c.bits;
      GetViewIO(view).Params.SamplesPerPixel = c.samples;
      const std::string what = std::to_string(c.width) + " x " + std::to_string(c.height) + " at " +
                               std::to_string(c.bits) + " x " + std::to_string(c.samples);
      if (!c.fits) {
        try {
          GetViewIO(view).SaveToFile(path, type);
          ADD_FAILURE() << what << " was written";
        } catch (const EInvalidGraphicOperation& e) {
          EXPECT_EQ(std::string(e.what()), "PCX cannot hold a picture of " + std::to_string(c.width) + " x 1") << what;
        }
        EXPECT_FALSE(std::filesystem::exists(path)) << what;
        continue;
      }
      GetViewIO(view).SaveToFile(path, type);
      // The header's line byte count: the width in bytes per plane, rounded up to even.
      const auto bytes = testsupport::FileBytes(path);
      // A DCX file puts 4100 bytes ahead of the PCX header. Bytes 66 and 67 of that header hold
      // the line byte count, low byte first.
      const std::size_t header = type == TIOFileType::Dcx ? 4100 : 0;
      ASSERT_GT(bytes.size(), header + 68) << what;
      const unsigned lineBytes = static_cast<unsigned char>(bytes[header + 66]) | static_cast<unsigned char>(bytes[header + 67]) << 8;
      // Only 8 bits counts as a byte per plane here; 4 and 1 bits both count as one bit per plane.
      // So 65535 pixels at 4 bits gives (65535 + 7) / 8 = 8192 bytes, already even.
      const unsigned planeBits = c.bits == 8 ? 8 : 1;
      const unsigned expected = (static_cast<unsigned>(c.width) * planeBits + 7) / 8;
      EXPECT_EQ(lineBytes, expected + (expected & 1)) << what;
    }
  }
}

// Every writer, out of room at the start, midway, in the last KiB or at the last byte: the save
// raises and the old file is there byte for byte, with no temporary file beside it. The saves run
// in a child program (save_under_limit) with a file-size limit.
TEST(Writers, RunningOutOfRoomKeepsTheOldFile) {
  const std::pair<const char*, TIOFileType> writers[] = {
      {"x.jpg", TIOFileType::Jpeg}, {"x.bmp", TIOFileType::Bmp}, {"x.os2.bmp", TIOFileType::OS2Bmp},
      {"x.tga", TIOFileType::Tga},  {"x.tif", TIOFileType::Tiff}, {"x.pcx", TIOFileType::Pcx},
      {"x.dcx", TIOFileType::Dcx},  {"x.png", TIOFileType::Png},  {"x.ico", TIOFileType::Ico},
      {"x.gif", TIOFileType::Gif},  {"x.pxm", TIOFileType::Pxm},  {"x.ppm", TIOFileType::Ppm},
      {"x.pgm", TIOFileType::Pgm},  {"x.pbm", TIOFileType::Pbm},  {"x.jp2", TIOFileType::Jp2},
      {"x.j2k", TIOFileType::J2k},
  };
  const auto work = FreshTestDir("out-of-room");
  const auto dir = work / "out";
  std::filesystem::create_directory(dir);
  // The old file is 3000 bytes of 'o', which any partial write or rename would disturb.
  const std::vector<char> old(3000, 'o');
  TImageEnView view;
  std::uint32_t seed = 11;
  // The blue channel comes from a linear congruential generator, which gives the compressing
  // writers varied data.
  Fill(view.IOBitmap(), 90, 70, [&](int x, int y) {
    seed = seed * 1103515245u + 12345u;
    return Bgr{x * 2, y * 3, static_cast<int>(seed >> 24)};
  });
  view.IOBitmap().SaveToFile(work / "picture.bmp");
  // The function returns only what the child prints: "raised: ..." with the error text, or
  // "returned". The limit is passed as the child's last argument.
  auto saveUnderLimit = [&](const std::filesystem::path& target, TIOFileType type, std::uint64_t limit) {
    // One quantiser thread: the child is short-lived, and a pool only slows its start.
    return RunTool("OMP_NUM_THREADS=1 " + std::string(SAVE_UNDER_LIMIT) + " '" + (work / "picture.bmp").string() + "' " +
                   std::to_string(static_cast<int>(type)) + " '" + target.string() + "' " + std::to_string(limit))
        .output;
  };
  for (const auto& [name, type] : writers) {
    const auto target = dir / name;
    GetViewIO(view).SaveToFile(target, type);
    const std::vector<char> full = testsupport::FileBytes(target);
    // Each limit falls short of the full file. The old bytes are restored before every run, and
    // each run must raise "File too large", keep the old file and leave no other name in the
    // folder.
    for (std::uint64_t limit : testsupport::FailingLimits(full.size())) {
      std::ofstream(target, std::ios::binary).write(old.data(), static_cast<std::streamsize>(old.size()));
      EXPECT_EQ(saveUnderLimit(target, type, limit), "raised: Cannot write file \"" + target.string() + "\". File too large\n")
          << name << ", " << full.size() << " bytes, limit " << limit;
      EXPECT_EQ(testsupport::FileBytes(target), old) << name << ", limit " << limit;
      EXPECT_EQ(testsupport::FolderNames(dir), (std::set<std::string>{name})) << name << ", limit " << limit;
    }
    // At exactly the full size the save succeeds and writes the same bytes as the in-process save.
    EXPECT_EQ(saveUnderLimit(target, type, full.size()), "returned\n") << name;
    EXPECT_EQ(testsupport::FileBytes(target), full) << name;
    std::filesystem::remove(target);
  }
}

}  // namespace
