// Image-data encoders: golden bytes, the sub-block layout, the pixel walk and the table resets.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <utility>

#include "gif/gif_encoders.h"
#include "gif/gif_support.h"
#include "stream_testutil.h"

using namespace streamtest;

namespace {

// The LZW coder's rules read literally, one pixel and one bit at a time, with an ordered map for the
// strings: slow, but plainly right, and so the yardstick for the fast coder's bytes. On a pixel not
// below the limit it returns what the coder leaves in the stream: the whole bytes coded so far, in
// sub-blocks, and no terminator.
Bytes LiteralLZW(int bits, int width, int height, bool interlaced, const Bytes& px, int limit) {
  const int minCodeSize = std::clamp(bits, 2, 8);
  const int clear = 1 << minCodeSize, end = clear + 1, firstString = clear + 2;
  Bytes stream;
  std::uint32_t buffer = 0;
  int count = 0, codeWidth = minCodeSize + 1;
  const auto put = [&](int code) {
    // The bits beyond the width of a code too large for it go when the next code comes.
    buffer = static_cast<std::uint32_t>(code) << count | (buffer & ((1u << count) - 1));
    count += codeWidth;
    for (; count >= 8; count -= 8, buffer >>= 8) stream.push_back(static_cast<std::uint8_t>(buffer));
  };
  std::vector<std::size_t> order;  // pixel positions in walk order
  std::vector<int> rows;
  if (interlaced) {
    for (int pass = 0; pass < 4; ++pass)
      for (int y = (pass == 0 ? 0 : 8 >> pass); y < height; y += (pass <= 1 ? 8 : 8 >> (pass - 1))) rows.push_back(y);
  } else {
    for (int y = 0; y < height; ++y) rows.push_back(y);
  }
  for (int y : rows)
    for (int x = 0; x < width; ++x) order.push_back(static_cast<std::size_t>(y) * width + x);
  bool failed = false;
  if (!order.empty()) {
    std::map<std::pair<int, int>, int> strings;
    int next = firstString;
    const auto emit = [&](int code) {
      put(code);
      if (codeWidth < 12 && next > (1 << codeWidth) - 1) ++codeWidth;
    };
    const auto restart = [&] {
      put(clear);
      codeWidth = minCodeSize + 1;
      strings.clear();
      next = firstString;
    };
    restart();
    int prefix = px[order[0]];
    failed = prefix >= limit;
    for (std::size_t i = 1; i < order.size() && !failed; ++i) {
      const int c = px[order[i]];
      if (c >= limit) {
        failed = true;
        break;
      }
      const auto found = strings.find({prefix, c});
      if (found != strings.end()) {
        prefix = found->second;
        continue;
      }
      emit(prefix);
      if (next < 4095)
        strings[{prefix, c}] = next++;
      else
        restart();
      prefix = c;
    }
    if (!failed) emit(prefix);
  }
  if (!failed) {
    put(end);
    if (count > 0) stream.push_back(static_cast<std::uint8_t>(buffer));
  }
  Bytes data = {static_cast<std::uint8_t>(minCodeSize)};
  for (std::size_t p = 0; p < stream.size(); p += 255) {
    const std::size_t n = std::min<std::size_t>(255, stream.size() - p);
    data.push_back(static_cast<std::uint8_t>(n));
    data.insert(data.end(), stream.begin() + static_cast<std::ptrdiff_t>(p),
                stream.begin() + static_cast<std::ptrdiff_t>(p + n));
  }
  if (!failed) data.push_back(0);
  return data;
}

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

struct Picture {
  const char* name;
  int bits, width, height;
  bool interlaced;
  int limit;
  enum Kind { Noise, Flat, Ramp, Natural, Runs, Stripes } kind;
};

Bytes Pixels(const Picture& p) {
  const std::size_t n = static_cast<std::size_t>(p.width) * p.height;
  const int colours = std::min(p.limit, 256);
  switch (p.kind) {
    case Picture::Noise: return RandomPixels(n, colours, 17);
    case Picture::Flat: return Bytes(n, static_cast<std::uint8_t>(colours - 1));
    case Picture::Ramp: {
      Bytes px(n);
      for (std::size_t i = 0; i < n; ++i) px[i] = static_cast<std::uint8_t>((i % p.width) * colours / p.width);
      return px;
    }
    case Picture::Natural: return NaturalPixels(p.width, p.height, colours, 17);
    case Picture::Runs: {
      // Runs of random colours and lengths up to some thousand pixels: long strings, many tables.
      Bytes px(n);
      const Bytes pick = RandomPixels(n / 64 + 2, colours, 23);
      std::size_t at = 0, k = 0;
      while (at < n) {
        const std::size_t len = std::min<std::size_t>(1 + pick[k + 1] * 13u % 3001u, n - at);
        std::fill_n(px.begin() + static_cast<std::ptrdiff_t>(at), len, pick[k]);
        at += len;
        k = (k + 1) % (pick.size() - 1);
      }
      return px;
    }
    case Picture::Stripes: {
      // Every row the same few colours, shifted: strings repeat across rows.
      Bytes px(n);
      for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
          px[static_cast<std::size_t>(y) * p.width + x] = static_cast<std::uint8_t>(((x + y / 3) / 5) % colours);
      return px;
    }
  }
  return {};
}

class EncoderBytes : public ::testing::TestWithParam<Picture> {};

TEST_P(EncoderBytes, LZWEqualsTheLiteralRules) {
  const Picture& p = GetParam();
  const Bytes px = Pixels(p);
  EXPECT_EQ(EncodeData(CodecLZW, p.bits, p.width, p.height, p.interlaced, px, p.limit),
            LiteralLZW(p.bits, p.width, p.height, p.interlaced, px, p.limit));
}

TEST_P(EncoderBytes, LZWStopsAtABadPixelWithTheBytesCodedBefore) {
  // A limit no higher than a pixel two thirds in: the first pixel at or above it fails.
  const Picture& p = GetParam();
  const Bytes px = Pixels(p);
  const int limit = px[px.size() * 2 / 3];
  TMemoryStream out;
  EXPECT_THROW(MakeEncoder(CodecLZW)->EncodeImage(out, p.bits, p.width, p.height, p.interlaced, px.data(), limit),
               GIFException);
  EXPECT_EQ(out.Bytes(), LiteralLZW(p.bits, p.width, p.height, p.interlaced, px, limit));
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, EncoderBytes,
    ::testing::Values(
        Picture{"OnePixel", 8, 1, 1, false, 256, Picture::Noise},
        Picture{"OneRow", 8, 5000, 1, false, 256, Picture::Natural},
        Picture{"OneColumn", 4, 1, 5000, true, 16, Picture::Noise},
        Picture{"Noise1Bit", 1, 300, 200, false, 2, Picture::Noise},
        Picture{"Noise2Bit", 2, 300, 200, false, 4, Picture::Noise},
        Picture{"Noise3Bit", 3, 300, 200, true, 8, Picture::Noise},
        Picture{"Noise4Bit", 4, 300, 200, false, 16, Picture::Noise},
        Picture{"Noise5Bit", 5, 300, 200, false, 32, Picture::Noise},
        Picture{"Noise6Bit", 6, 300, 200, true, 64, Picture::Noise},
        Picture{"Noise7Bit", 7, 300, 200, false, 128, Picture::Noise},
        Picture{"Noise8Bit", 8, 300, 200, false, 256, Picture::Noise},
        Picture{"Noise8BitSmall", 8, 40, 30, false, 256, Picture::Noise},
        // Either side of the frame size from which the coder keeps its strings in rows per colour.
        Picture{"Noise8Bit100x100", 8, 100, 100, false, 256, Picture::Noise},
        Picture{"Noise8Bit110x110", 8, 110, 110, true, 256, Picture::Noise},
        Picture{"FewerColoursThanTheTable", 7, 320, 180, false, 100, Picture::Natural},
        Picture{"Natural8Bit", 8, 320, 180, false, 256, Picture::Natural},
        Picture{"Natural8BitInterlaced", 8, 321, 181, true, 256, Picture::Natural},
        Picture{"Flat8Bit", 8, 640, 480, false, 256, Picture::Flat},
        Picture{"Flat2BitSmall", 2, 7, 3, true, 4, Picture::Flat},
        Picture{"Ramp8Bit", 8, 256, 300, false, 256, Picture::Ramp},
        Picture{"Ramp3Bit", 3, 97, 61, true, 8, Picture::Ramp},
        Picture{"Runs8Bit", 8, 700, 500, false, 256, Picture::Runs},
        Picture{"Runs2Bit", 2, 500, 400, true, 4, Picture::Runs},
        Picture{"Stripes5Bit", 5, 333, 211, false, 32, Picture::Stripes},
        // A limit above the table's colours: pixels beyond the clear code are coded as they come.
        Picture{"PixelsBeyondTheCodeSize", 2, 300, 200, false, 256, Picture::Noise},
        Picture{"PixelsBeyondTheCodeSizeSmall", 2, 9, 2, false, 256, Picture::Noise}),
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
