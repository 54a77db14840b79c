// Image-data decoder: golden streams, the interlaced fill, lenient endings, damaged data.
#include <gtest/gtest.h>

#include "gif/gif_decoder.h"
#include "gif/gif_encoders.h"
#include "gif/gif_support.h"
#include "stream_testutil.h"

using namespace streamtest;

namespace {

TEST(Decoder, WorkedExampleLeavesTheStreamBehindTheTerminator) {
  const Bytes data = {0x02, 0x02, 0x84, 0x51, 0x00, 0x3B};
  std::vector<std::string> warnings;
  std::int64_t end = -1;
  EXPECT_EQ(DecodeData(data, 2, 2, false, 9, &warnings, &end), Bytes(4, 0));
  EXPECT_EQ(end, 5);
  EXPECT_TRUE(warnings.empty());
}

TEST(Decoder, InterlacedFillOrder) {
  struct Case {
    int height;
    std::vector<int> rows;  // the rows the successive pixels land in
  };
  for (const Case& c : {Case{3, {0, 2, 1}}, Case{5, {0, 4, 2, 1, 3}}, Case{1, {0}},
                        Case{10, {0, 8, 4, 2, 6, 1, 3, 5, 7, 9}}}) {
    Bytes sequence;
    for (int i = 0; i < c.height; ++i) sequence.push_back(static_cast<std::uint8_t>(i + 1));
    const Bytes data = EncodeData(CodecLZW, 4, 1, c.height, false, sequence, 16);
    const Bytes rows = DecodeData(data, 1, c.height, true);
    for (int i = 0; i < c.height; ++i) EXPECT_EQ(rows[c.rows[i]], i + 1) << c.height << " pixel " << i;
  }
}

// Codes at a fixed width for minimum code size 2 (clear 4, end 5).
Bytes Codes3(std::initializer_list<int> codes, int width = 3) {
  BitPacker p;
  for (int c : codes) p.Put(c, width);
  return p.Finish();
}

struct EndingCase {
  const char* name;
  Bytes data;
  int width, height;
  std::uint8_t fill;
  Bytes pixels;                       // expected
  std::vector<std::string> warnings;  // expected
  std::int64_t endPosition;           // where the stream must stand; -1: at its end
};

class DecoderEndings : public ::testing::TestWithParam<EndingCase> {};

TEST_P(DecoderEndings, FillsWhatTheDataHoldAndKeepsTheRest) {
  const EndingCase& c = GetParam();
  std::vector<std::string> warnings;
  std::int64_t end = 0;
  EXPECT_EQ(DecodeData(c.data, c.width, c.height, false, c.fill, &warnings, &end), c.pixels);
  EXPECT_EQ(warnings, c.warnings);
  EXPECT_EQ(end, c.endPosition < 0 ? static_cast<std::int64_t>(c.data.size()) : c.endPosition);
}

Bytes Packed(std::initializer_list<std::pair<int, int>> codes) {
  BitPacker p;
  for (auto [code, width] : codes) p.Put(code, width);
  return p.Finish();
}

Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DecoderEndings,
    ::testing::Values(
        // The code size byte alone: nothing decoded, no warning.
        EndingCase{"CodeSizeOnly", {0x02}, 2, 2, 3, Bytes(4, 3), {}, -1},
        EndingCase{"NoData", {}, 2, 2, 3, Bytes(4, 3), {}, -1},
        // Terminator before the frame is full: four pixels 1 (the last code at 4 bits fills the
        // data exactly), the rest keeps the fill index.
        EndingCase{"TerminatorEarly", AsImageData(2, Packed({{4, 3}, {1, 3}, {1, 3}, {1, 3}, {1, 4}})), 3, 2, 3,
                   {1, 1, 1, 1, 3, 3}, {gifmsg::DecoderUnderrun}, -1},
        // The end code early, then bytes of the next block that must stay unread.
        EndingCase{"EndCodeEarly", Concat(AsImageData(2, Codes3({4, 1, 5})), {0x21, 0xF9}), 2, 2, 0,
                   {1, 0, 0, 0}, {}, 5},
        // Clear directly followed by the end code: an empty image, not a pixel valued 5.
        EndingCase{"ClearThenEnd", Concat({0x02, 0x01, 0x2C, 0x00}, {0x2C}), 2, 1, 7, {7, 7}, {}, 4},
        // A clear forgets the entries made before it: after 1 2 "1 2" (entries 6 and 7 made, the
        // width grown to 4), a clear, damaged 7 as a pixel, then 6 built on the cleared entry 7.
        EndingCase{"ClearForgetsEntries",
                   AsImageData(2, Packed({{4, 3}, {1, 3}, {2, 3}, {6, 3}, {4, 4}, {7, 3}, {6, 3}, {5, 3}})), 8, 1, 9,
                   {1, 2, 1, 2, 7, 0, 0, 7}, {}, -1},
        // No end code, but a terminator: read completely, no warning, the stream behind it.
        EndingCase{"NoEndCode", Concat(AsImageData(2, Packed({{4, 3}, {2, 3}, {6, 3}, {2, 3}, {2, 4}})), {0x3B}),
                   5, 1, 0, {2, 2, 2, 2, 2}, {}, 5},
        // More codes than pixels: filling stops at the last pixel, the rest (two sub-blocks) is
        // skipped up to the terminator.
        EndingCase{"SurplusCodes", Concat(AsImageData(2, Concat(Codes3({4, 1, 2}), Bytes(400, 0))), {0x2C}), 2,
                   1, 0, {1, 2}, {}, 1 + 256 + 1 + 147 + 1},
        // A sub-block that announces 200 bytes with 50 left: those are used.
        EndingCase{"ShortSubBlock", Concat({0x02, 200, 0x04}, Bytes(49, 0x00)), 8, 1, 9,
                   Bytes(8, 0), {gifmsg::PrematureEnd}, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Decoder, TinySubBlocksAndTruncationStayInBounds) {
  const Bytes px = NaturalPixels(120, 90, 256, 4);
  const Bytes data = EncodeData(CodecLZW, 8, 120, 90, false, px, 256);
  // Codes of 12 bits straddle several one-byte sub-blocks.
  for (int block : {1, 2, 3, 254})
    EXPECT_EQ(DecodeData(Reblock(data, block), 120, 90, false), px) << block;
  // Every truncation decodes a prefix of the pixels and leaves the rest at the fill index.
  for (std::size_t cut = 0; cut < data.size(); cut += 7) {
    const Bytes part(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(cut));
    std::int64_t end = 0;
    const Bytes got = DecodeData(part, 120, 90, false, 0, nullptr, &end);
    EXPECT_LE(end, static_cast<std::int64_t>(part.size()));
    std::size_t same = 0;
    while (same < px.size() && got[same] == px[same]) ++same;
    for (std::size_t i = same; i < got.size(); ++i) ASSERT_EQ(got[i], 0) << "cut " << cut;
  }
}

TEST(Decoder, DamagedDataIsRefused) {
  struct Case {
    const char* name;
    Bytes data;
    const char* message;
  };
  BitPacker loop;  // entry 6 = (7, 0) and entry 7 = (6, 0): a prefix chain without end
  for (int c : {4, 7, 6, 0}) loop.Put(c, 3);
  loop.Put(6, 4);
  const Case cases[] = {
      // The first code after a clear is taken as it stands, so entry 6 becomes its own prefix.
      {"SelfPrefix", AsImageData(2, Codes3({4, 6, 0, 6})), gifmsg::CircularDecoderEntry},
      {"PrefixLoop", AsImageData(2, loop.Finish()), gifmsg::CircularDecoderEntry},
      {"CodeSize12", {12, 1, 0, 0}, gifmsg::InvalidCodeSize},
      {"CodeSize255", {255, 1, 0, 0}, gifmsg::InvalidCodeSize},
  };
  for (const Case& c : cases) {
    try {
      DecodeData(c.data, 64, 64, false);
      ADD_FAILURE() << c.name << ": no failure";
    } catch (const GIFException& e) {
      EXPECT_STREQ(e.what(), c.message) << c.name;
    }
  }
  // 11 is the largest code size the tables hold: clear 2048 and end 2049 at 12 bits.
  BitPacker p;
  p.Put(2048, 12);
  p.Put(1000, 12);
  p.Put(2049, 12);
  EXPECT_EQ(DecodeData(AsImageData(11, p.Finish()), 1, 1, false), Bytes{static_cast<std::uint8_t>(1000 & 0xFF)});
}

}  // namespace
