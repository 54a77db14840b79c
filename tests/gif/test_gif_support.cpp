/*
 * Checks the small GIF helpers: the bit depth for a colour count, aligned row sizes, the order of
 * the web-safe palette, sub-block text written and read back, and the errors raised on short reads
 * and on a zero GDI handle. Each reader is tested on a memory stream that is rewound to 0 after it
 * is written.
 */
#include <gtest/gtest.h>

#include "gif/gif_support.h"

TEST(GifSupport, BitsForColors) {
  // The bits needed to index count colours, rounded up: 3 colours need 2 bits, 17 need 5, 129 need
  // 8, and 0 colours need 0.
  const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}, {16, 4}, {17, 5}, {129, 8}, {256, 8}};
  for (auto [count, bits] : cases) EXPECT_EQ(BitsForColors(count), bits) << count;
}

TEST(GifSupport, AlignedRowBytes) {
  // Width times bits is rounded up to whole bytes and then to a multiple of 4 bytes: 1 pixel at 8
  // bits is 1 byte, padded to 4.
  EXPECT_EQ(AlignedRowBytes(1, 8, 32), 4);
  // 5 pixels at 24 bits are 15 bytes, padded to 16; 33 one-bit pixels are 5 bytes, padded to 8.
  EXPECT_EQ(AlignedRowBytes(5, 24, 32), 16);
  EXPECT_EQ(AlignedRowBytes(33, 1, 32), 8);
  EXPECT_EQ(AlignedRowBytes(0, 8, 32), 0);
}

TEST(GifSupport, WebSafePaletteLayout) {
  const HPALETTE p = WebSafePalette();
  const auto e = PaletteEntries(p);
  ASSERT_EQ(e.size(), 216u);
  auto rgb = [&](int i) { return std::tuple(int(e[i].peRed), int(e[i].peGreen), int(e[i].peBlue)); };
  EXPECT_EQ(rgb(0), std::tuple(0, 0, 0));
  EXPECT_EQ(rgb(215), std::tuple(255, 255, 255));
  // Blue varies fastest over six levels: index 5 is full blue, and index 180 = 36 * 5 is full red.
  EXPECT_EQ(rgb(5), std::tuple(0, 0, 255));
  EXPECT_EQ(rgb(180), std::tuple(255, 0, 0));
  EXPECT_TRUE(DeleteObject(p));
}

TEST(GifSupport, SubBlockTextRoundTrip) {
  TMemoryStream s;
  WriteSubBlockText(s, {"abc", ""});
  // The empty line adds no sub-block; the single 0 ends the block list.
  EXPECT_EQ(s.Bytes(), (std::vector<std::uint8_t>{3, 'a', 'b', 'c', 0}));

  TMemoryStream empty;
  WriteSubBlockText(empty, {});
  EXPECT_EQ(empty.Bytes(), (std::vector<std::uint8_t>{0}));

  // A long line is cut into sub-blocks of 255 bytes, and each sub-block comes back as a line.
  TMemoryStream longLine;
  WriteSubBlockText(longLine, {std::string(300, 'x')});
  // 300 bytes become a 255-byte block and a 45-byte block, each with its length byte, plus the
  // terminator: 303 in all.
  EXPECT_EQ(longLine.Size(), 1 + 255 + 1 + 45 + 1);
  longLine.SetPosition(0);
  std::vector<std::string> lines{"stale"};
  // Reading replaces the stale line rather than appending to it.
  ReadSubBlockText(longLine, lines);
  EXPECT_EQ(lines, (std::vector<std::string>{std::string(255, 'x'), std::string(45, 'x')}));
}

TEST(GifSupport, ReadSubBlockTextCutsAtNulAndStopsQuietlyAtEnd) {
  const std::uint8_t bytes[] = {3, 'a', 'b', 'c', 3, 'd', 0, 'e'};  // no terminator: the stream just ends
  TMemoryStream s;
  s.WriteBuffer(bytes, sizeof bytes);
  s.SetPosition(0);
  std::vector<std::string> lines;
  // The NUL in the second block cuts it to "d", and the missing terminator raises nothing.
  ReadSubBlockText(s, lines);
  EXPECT_EQ(lines, (std::vector<std::string>{"abc", "d"}));
}

TEST(GifSupport, ShortReadsRaisePrematureEnd) {
  TMemoryStream s;
  const std::uint8_t seven[7] = {1, 2, 3, 4, 5, 6, 7};
  s.WriteBuffer(seven, 7);
  s.SetPosition(0);
  std::uint8_t buffer[10] = {};
  try {
    // Only 7 of the 10 bytes asked for are there.
    ReadExactly(s, buffer, 10);
    FAIL() << "no exception";
  } catch (const GIFException& e) {
    EXPECT_STREQ(e.what(), "Premature end of data");
  }
  // The 7 bytes that were read stay in the buffer, and the stream stands at its end when the error
  // is raised.
  EXPECT_EQ(buffer[6], 7);
  EXPECT_EQ(s.Position(), 7);
  EXPECT_THROW(TakeByte(s), GIFException);

  TMemoryStream truncated;  // a sub-block that announces more than the stream holds
  const std::uint8_t cut[] = {5, 'a', 'b'};
  truncated.WriteBuffer(cut, 3);
  truncated.SetPosition(0);
  std::vector<std::string> lines;
  // A sub-block length of 5 with only 2 bytes behind it fails as a short read.
  EXPECT_THROW(ReadSubBlockText(truncated, lines), GIFException);
}

TEST(GifSupport, RequireGDIHandle) {
  // A nonzero handle is passed through unchanged, while 0 raises EOutOfResources.
  EXPECT_EQ(RequireGDIHandle(42), 42u);
  try {
    RequireGDIHandle(0);
    FAIL();
  } catch (const EOutOfResources& e) {
    EXPECT_STREQ(e.what(), "Out of system resources");
  }
}
