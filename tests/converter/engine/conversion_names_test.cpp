/*
 * Checks the pure naming and counting helpers that a conversion run relies on, with no video or
 * window. It covers frame counts and sample intervals, output folders and file names with
 * zero-padded series numbers, the format index to extension map, the shortened overwrite question,
 * and the pixel layout of a TV wall.
 */
#include "engine/conversion_names.h"

#include <gtest/gtest.h>

TEST(ConversionNames, FrameCountsAndIntervalsRoundHalvesToEven) {
  EXPECT_EQ(OutputFrameCountFor(2.5, 1), 2);
  EXPECT_EQ(OutputFrameCountFor(3.5, 1), 4);
  EXPECT_EQ(OutputFrameCountFor(0.49, 1), 0);
  // 1e12 seconds at 30 frames per second does not fit an int, so the count is capped at INT32_MAX.
  EXPECT_EQ(OutputFrameCountFor(1e12, 30), INT32_MAX);
  EXPECT_EQ(OutputIntervalFor(1), 1000000);
  // The interval is in microseconds: 1,000,000 / 0.3 is 3,333,333.3, giving 3333333; a zero rate
  // gives 0 instead of dividing.
  EXPECT_EQ(OutputIntervalFor(0.3), 3333333);
  EXPECT_EQ(OutputIntervalFor(30), 33333);
  EXPECT_EQ(OutputIntervalFor(0), 0);
}

TEST(ConversionNames, OutputNames) {
  EXPECT_EQ(BaseNameOf("/v/clip.part1.avi"), "clip.part1");
  EXPECT_EQ(BaseNameOf("/v/clip"), "clip");
  // A dot in the folder part is not taken for an extension.
  EXPECT_EQ(BaseNameOf("/v.d/clip"), "clip");
  EXPECT_EQ(OutputFolderFor("/v/clip.avi", false, "/ignored"), "/v/");
  EXPECT_EQ(OutputFolderFor("/v/clip.avi", true, "/out"), "/out/");
  EXPECT_EQ(OutputFolderFor("/v/clip.avi", true, "/out/"), "/out/");
  struct Case {
    int pass, frames;
    const char* number;
  } cases[] = {{0, 10, "00"}, {9, 10, "09"}, {0, 9, "0"}, {8, 9, "8"}, {5, 100, "005"}, {99, 100, "099"}, {12, 1000, "0012"}};
  for (const Case& c : cases) EXPECT_EQ(SeriesNumber(c.pass, c.frames), c.number) << c.pass << "/" << c.frames;
  EXPECT_EQ(OutputFileName("/o/", "clip", false, 3, 10, "png"), "/o/clip03.png");
  EXPECT_EQ(OutputFileName("/o/", "clip", true, 3, 10, "gif"), "/o/clip.gif");
  const char* extensions[] = {"gif", "gif", "jpg", "bmp", "tga", "tif", "pcx", "png", "ico"};
  // Indices 0 and 1 both map to "gif", and out-of-range indices give None, whose extension is also
  // "gif".
  for (int i = 0; i < 9; ++i) EXPECT_EQ(OutputExtension(OutputFormatOf(i)), extensions[i]);
  EXPECT_EQ(OutputFormatOf(-1), TOutputFormat::None);
  EXPECT_EQ(OutputFormatOf(9), TOutputFormat::None);
  EXPECT_EQ(OutputExtension(TOutputFormat::None), "gif");
}

TEST(ConversionNames, OverwriteQuestionShowsAtMostFortyCharacters) {
  bool longName = true;
  EXPECT_EQ(OverwriteQuestion("clip0.png", longName), "clip0.png\ralready exist,overwrite currently file?");
  EXPECT_FALSE(longName);
  const std::string forty(40, 'a');
  EXPECT_EQ(OverwriteQuestion(forty, longName), forty + "\ralready exist,overwrite currently file?");
  EXPECT_FALSE(longName);
  EXPECT_EQ(OverwriteQuestion(forty + "b.png", longName), forty + "...\ralready exist,overwrite currently file?");
  EXPECT_TRUE(longName);
  // Whole characters: 39 letters and an "é" are forty.
  const std::string accented = std::string(39, 'a') + "\xC3\xA9" + "z";
  EXPECT_EQ(OverwriteQuestion(accented, longName), std::string(39, 'a') + "\xC3\xA9...\ralready exist,overwrite currently file?");
}

TEST(ConversionNames, WallGeometry) {
  // Three 160-pixel columns with four 8-pixel gaps give 512 wide; four 120-pixel rows with five
  // gaps give 520. CellLeft(2) is 8 + 2 × 168 = 344.
  const TWallGeometry g = WallGeometryFor(160, 120, 4, 3, 8);
  EXPECT_EQ(g.Width, 512);
  EXPECT_EQ(g.Height, 520);
  EXPECT_EQ(g.CellLeft(2), 344);
  EXPECT_EQ(g.CellTop(0), 8);
  EXPECT_EQ(g.CellLeft(0), 8);
  EXPECT_EQ(g.CellTop(1), 136);
  // With no gap, five columns make 800, and CellLeft(4) is 4 × 160.
  const TWallGeometry touching = WallGeometryFor(160, 120, 2, 5, 0);
  EXPECT_EQ(touching.Width, 800);
  EXPECT_EQ(touching.Height, 240);
  EXPECT_EQ(touching.CellLeft(4), 640);
}
