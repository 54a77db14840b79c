// Image-data encoders: golden bytes, the sub-block layout, the pixel walk and the table resets.
#include <gtest/gtest.h>

#include <algorithm>

#include "gif/gif_encoders.h"
#include "gif/gif_support.h"
#include "stream_testutil.h"

using namespace streamtest;

namespace {

struct GoldenCase {
  const char* name;
  TGIFCodecKind codec;
  int bits, width, height;
  Bytes pixels;
  int limit;
  Bytes expected;
};

class EncoderGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(EncoderGolden, WritesTheExpectedBytes) {
  const GoldenCase& c = GetParam();
  EXPECT_EQ(EncodeData(c.codec, c.bits, c.width, c.height, false, c.pixels, c.limit), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EncoderGolden,
    ::testing::Values(
        GoldenCase{"EmptyFrameBits1", CodecLZW, 1, 0, 0, {}, 2, {0x02, 0x01, 0x05, 0x00}},
        GoldenCase{"EmptyWidthHasNoClearCode", CodecLZW, 1, 0, 5, {1, 2, 3}, 2, {0x02, 0x01, 0x05, 0x00}},
        GoldenCase{"EmptyFrameRLE", CodecRLE, 0, 4, 0, {}, 2, {0x02, 0x01, 0x05, 0x00}},
        GoldenCase{"TwoByTwoZeros", CodecLZW, 1, 2, 2, {0, 0, 0, 0}, 2, {0x02, 0x02, 0x84, 0x51, 0x00}},
        GoldenCase{"Bits2SameAsBits1", CodecLZW, 2, 2, 2, {0, 0, 0, 0}, 4, {0x02, 0x02, 0x84, 0x51, 0x00}},
        GoldenCase{"RunOfTenRLE", CodecRLE, 2, 10, 1, Bytes(10, 3), 4, {0x02, 0x03, 0x9C, 0x8F, 0x05, 0x00}},
        // 8 bits: clear 256 at 9 bits, pixel 7, end 257: 0x100 | 7 << 9 | 0x101 << 18.
        GoldenCase{"Bits8OnePixel", CodecLZW, 8, 1, 1, {7}, 256, {0x08, 0x04, 0x00, 0x0F, 0x04, 0x04, 0x00}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Encoder, ExactlyFullBlocksGetNoEmptyBlock) {
  // The code widths depend only on the number of codes, so the bit count reaches an exact number
  // of sub-blocks for some code sizes only: search over code sizes and frame lengths.
  for (std::size_t target : {std::size_t{255}, std::size_t{510}}) {
    bool found = false;
    for (int bits = 1; bits <= 8 && !found; ++bits) {
      for (int w = 20; w < 3000 && !found; ++w) {
        const int limit = 1 << bits;
        const Bytes px = RandomPixels(static_cast<std::size_t>(w), limit, 7);
        const Bytes data = EncodeData(CodecLZW, bits, w, 1, false, px, limit);
        const std::size_t blocks = target / 255;
        if (data.size() != 1 + target + blocks + 1) continue;
        found = true;
        for (std::size_t b = 0; b < blocks; ++b) EXPECT_EQ(data[1 + b * 256], 255);
        EXPECT_EQ(data.back(), 0);
        EXPECT_EQ(DecodeData(data, w, 1, false), px);
      }
    }
    EXPECT_TRUE(found) << target;
  }
}

TEST(Encoder, EverySubBlockButTheLastIsFull) {
  const Bytes px = RandomPixels(20000, 256, 3);
  const Bytes data = EncodeData(CodecLZW, 8, 200, 100, false, px, 256);
  std::size_t p = 1;
  std::vector<int> lengths;
  while (data[p] != 0) {
    lengths.push_back(data[p]);
    p += data[p] + 1u;
  }
  EXPECT_EQ(p, data.size() - 1);
  ASSERT_GT(lengths.size(), 2u);
  for (std::size_t i = 0; i + 1 < lengths.size(); ++i) EXPECT_EQ(lengths[i], 255);
  EXPECT_GE(lengths.back(), 1);
}

TEST(Encoder, TableRestartsAtTwelveBitsWithoutGivingAwayCode4095) {
  for (int bits : {2, 8}) {
    const int limit = 1 << bits;
    const Bytes px = RandomPixels(200000, limit, 11);
    const Bytes data = EncodeData(CodecLZW, bits, 400, 500, false, px, limit);
    const auto codes = ReadWireCodes(data);
    const int clear = 1 << bits;
    int clears = 0, clearsAt12 = 0;
    for (std::size_t i = 0; i < codes.size(); ++i) {
      EXPECT_LE(codes[i].width, 12);
      // A data code can name at most the entry the decoder is about to make.
      if (codes[i].code != clear) {
        EXPECT_LE(codes[i].code, std::min(codes[i].tableSize, 4094));
      }
      if (codes[i].code == clear) {
        ++clears;
        if (codes[i].width == 12) {
          ++clearsAt12;
          EXPECT_EQ(codes[i].tableSize, 4095);  // the decoder has filled entries up to 4094
        }
      }
    }
    EXPECT_EQ(codes.front().code, clear);
    EXPECT_EQ(codes.back().code, clear + 1);
    EXPECT_GT(clearsAt12, 3) << bits;
    EXPECT_EQ(clears, clearsAt12 + 1) << bits;
    EXPECT_EQ(DecodeData(data, 400, 500, false), px);
    EXPECT_EQ(ImageDataOf(WrapAsGIF(400, 500, bits, false, data)), data);
  }
}

TEST(Encoder, InterlacedWalkTakesRowsInPassOrder) {
  struct Case {
    int height;
    std::vector<int> order;
  };
  const Case cases[] = {{8, {0, 4, 2, 6, 1, 3, 5, 7}}, {3, {0, 2, 1}}, {1, {0}}, {5, {0, 4, 2, 1, 3}}};
  for (TGIFCodecKind codec : {CodecLZW, CodecRLE}) {
    for (const Case& c : cases) {
      // One pixel per row, valued after its row: a plain reading of the stream shows the order.
      Bytes px;
      for (int y = 0; y < c.height; ++y) px.push_back(static_cast<std::uint8_t>(y));
      const Bytes data = EncodeData(codec, 3, 1, c.height, true, px, 8);
      const Bytes asRead = DecodeData(data, 1, c.height, false);
      EXPECT_EQ(asRead, Bytes(c.order.begin(), c.order.end())) << c.height;
    }
  }
}

TEST(Encoder, PixelAtTheLimitIsRefusedAndNoTerminatorFollows) {
  const Bytes valid = RandomPixels(300, 4, 21);
  struct Case {
    TGIFCodecKind codec;
    std::size_t badAt;  // index of the pixel valued 4
  };
  for (Case c : {Case{CodecLZW, 0}, Case{CodecLZW, 299}, Case{CodecRLE, 0}, Case{CodecRLE, 299}}) {
    Bytes px = valid;
    px[c.badAt] = 4;
    TMemoryStream out;
    auto enc = MakeEncoder(c.codec);
    try {
      enc->EncodeImage(out, 2, 300, 1, false, px.data(), 4);
      ADD_FAILURE() << "no failure";
    } catch (const GIFException& e) {
      EXPECT_STREQ(e.what(), gifmsg::ColorNotInTable);
    }
    // The code size byte, then what was coded as one partial block, and no terminator.
    const Bytes& b = out.Bytes();
    ASSERT_GE(b.size(), 1u);
    EXPECT_EQ(b[0], 2);
    if (c.badAt == 0) {
      EXPECT_EQ(b.size(), 1u);  // the clear code alone does not fill a byte
    } else {
      ASSERT_GE(b.size(), 3u);
      EXPECT_EQ(b[1], b.size() - 2);
    }
  }
  // No colour table at all: bits 0, limit 1, so every non-zero pixel fails.
  TMemoryStream out;
  const Bytes px = {0, 1};
  EXPECT_THROW(MakeEncoder(CodecLZW)->EncodeImage(out, 0, 2, 1, false, px.data(), 1), GIFException);
}

TEST(Encoder, RunLongerThanOneTableRoundIsCodedCorrectly) {
  // 4089 growing run codes cover 8,362,005 pixels; a longer run needs a further table round.
  const int w = 3000, h = 3000;
  Bytes px(static_cast<std::size_t>(w) * h, 1);
  px[12345] = 2;
  const Bytes data = EncodeData(CodecRLE, 2, w, h, false, px, 4);
  EXPECT_EQ(DecodeData(data, w, h, false), px);
  const auto frames = GiflibDecode(WrapAsGIF(w, h, 2, false, data));
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].pixels, px);
}

TEST(Encoder, GIFStreamRefusesReadSeekAndPlainWrite) {
  TMemoryStream target;
  TGIFStream plain(target);
  std::uint8_t b = 0;
  EXPECT_THROW(plain.Read(&b, 1), Exception);
  EXPECT_THROW(plain.Write(&b, 1), Exception);
  EXPECT_THROW(plain.Seek(0, TSeekOrigin::soBeginning), Exception);
  TGIFWriter writer(target);
  EXPECT_THROW(writer.Read(&b, 1), Exception);
  try {
    writer.Seek(0, TSeekOrigin::soCurrent);
  } catch (const GIFException&) {
    ADD_FAILURE() << "the platform's base class, not the codec's";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), gifmsg::InvalidStreamOperation);
  }
  // 300 bytes: one full block now, the rest when the writer goes.
  const Bytes data(300, 0xAB);
  EXPECT_EQ(writer.Write(data.data(), 300), 300);
  EXPECT_EQ(target.Size(), 256);
  writer.FlushBlock();
  EXPECT_EQ(target.Size(), 256 + 46);
  EXPECT_EQ(target.Bytes()[256], 45);
}

TEST(Encoder, RunCodeArithmetic) {
  struct Case {
    std::int64_t x, root;
  };
  for (Case c : {Case{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 2}, {15, 3}, {16, 4}, {99, 9}, {1000000, 1000}})
    EXPECT_EQ(IntSqrt(c.x), c.root) << c.x;
  struct Runs {
    std::int64_t count, n, codes;
  };
  // Run codes grow 1, 2, 3, ...: 6 pixels take 3 codes, 7 take 4; with n = 3 a full round is 6.
  for (Runs r : {Runs{0, 10, 0}, {1, 10, 1}, {3, 10, 2}, {6, 10, 3}, {7, 10, 4}, {12, 3, 6}, {13, 3, 7}})
    EXPECT_EQ(RunCodesNeeded(r.count, r.n), r.codes) << r.count << "/" << r.n;
}

struct RoundTrip {
  const char* name;
  int bits, width, height;
  int kind;  // 0 random, 1 natural, 2 flat, 3 long runs
};

class EncoderRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

Bytes Content(const RoundTrip& r) {
  const int limit = 1 << std::max(r.bits, 1);
  const std::size_t n = static_cast<std::size_t>(r.width) * r.height;
  switch (r.kind) {
    case 0: return RandomPixels(n, limit, 5);
    case 1: return NaturalPixels(r.width, r.height, limit, 5);
    case 2: return Bytes(n, static_cast<std::uint8_t>(limit - 1));
    default: {
      Bytes px(n);
      const Bytes runs = RandomPixels(n / 50 + 1, limit, 9);
      std::size_t p = 0, i = 0;
      while (p < n) {
        const std::size_t len = 1 + (runs[i % runs.size()] * 7919u + i * 131u) % 9000u;
        std::fill_n(px.begin() + static_cast<std::ptrdiff_t>(p), std::min(len, n - p), runs[i % runs.size()]);
        p += len;
        ++i;
      }
      return px;
    }
  }
}

TEST_P(EncoderRoundTrip, BothCodersDecodeToThePixelsWrittenByUsAndByGiflib) {
  const RoundTrip& r = GetParam();
  const int limit = 1 << std::max(r.bits, 1);
  const Bytes px = Content(r);
  for (TGIFCodecKind codec : {CodecLZW, CodecRLE}) {
    for (bool interlaced : {false, true}) {
      const Bytes data = EncodeData(codec, r.bits, r.width, r.height, interlaced, px, limit);
      EXPECT_EQ(DecodeData(data, r.width, r.height, interlaced), px) << int(codec) << interlaced;
      const auto frames = GiflibDecode(WrapAsGIF(r.width, r.height, r.bits, interlaced, data));
      ASSERT_EQ(frames.size(), 1u);
      EXPECT_EQ(frames[0].pixels, px) << "giflib, codec " << int(codec) << " interlaced " << interlaced;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Frames, EncoderRoundTrip,
    ::testing::Values(RoundTrip{"OnePixel", 1, 1, 1, 0}, RoundTrip{"Random1Bit", 1, 37, 23, 0},
                      RoundTrip{"Random4Bit", 4, 64, 64, 0}, RoundTrip{"Random8Bit", 8, 320, 240, 0},
                      RoundTrip{"Natural8Bit", 8, 640, 480, 1}, RoundTrip{"Natural3Bit", 3, 101, 77, 1},
                      RoundTrip{"Flat8Bit", 8, 640, 480, 2}, RoundTrip{"Flat2Bit", 2, 300, 300, 2},
                      RoundTrip{"Runs2Bit", 2, 500, 400, 3}, RoundTrip{"Runs8Bit", 8, 700, 500, 3},
                      RoundTrip{"Runs5Bit", 5, 333, 211, 3}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
