// The decoder's two fills against each other: a frame in one piece copies strings out of the
// pixels already decoded, an interlaced frame walks them through the table row by row. Read
// through the interlaced order, both must give the same pixels, the same failure and the same
// untouched fill, whatever the data.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "gdi/stream.h"
#include "gif/gif_decoder.h"
#include "gif/gif_encoders.h"
#include "stream_testutil.h"

using namespace streamtest;

namespace {

struct Outcome {
  Bytes pixels;  // in the order the decoder produced them
  std::string failure;
  std::vector<std::string> warnings;
  std::int64_t end = 0;
  bool operator==(const Outcome&) const = default;
};

// The interlaced fill's row order for a frame of the given height.
std::vector<int> PassOrder(int height) {
  static constexpr int kFirst[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
  std::vector<int> rows;
  for (int pass = 0; pass < 4; ++pass)
    for (int y = kFirst[pass]; y < height; y += kStep[pass]) rows.push_back(y);
  return rows;
}

Outcome Decode(const Bytes& data, int width, int height, bool interlaced, std::uint8_t fill) {
  TMemoryStream in;
  in.Write(data.data(), static_cast<std::int64_t>(data.size()));
  in.SetPosition(0);
  Bytes frame(static_cast<std::size_t>(width) * height, fill);
  Outcome o;
  try {
    DecodeImageData(in, frame.data(), width, height, interlaced, [&](const std::string& m) { o.warnings.push_back(m); });
  } catch (const std::exception& e) {
    o.failure = e.what();
  }
  o.end = in.Position();
  if (!interlaced) {
    o.pixels = frame;
  } else {
    for (int y : PassOrder(height))
      o.pixels.insert(o.pixels.end(), frame.begin() + std::ptrdiff_t(y) * width, frame.begin() + std::ptrdiff_t(y + 1) * width);
  }
  return o;
}

void ExpectSameFills(const Bytes& data, int width, int height, const std::string& what) {
  const Outcome frame = Decode(data, width, height, false, 9), rows = Decode(data, width, height, true, 9);
  ASSERT_EQ(frame.failure, rows.failure) << what;
  ASSERT_EQ(frame.warnings, rows.warnings) << what;
  ASSERT_EQ(frame.end, rows.end) << what;
  ASSERT_EQ(frame.pixels, rows.pixels) << what;
}

TEST(DecoderFrameFill, AgreesWithTheRowWalkOnCutDamagedAndReblockedData) {
  std::mt19937 random(17);
  for (int bits : {2, 5, 8}) {
    const int limit = 1 << bits;
    const Bytes pictures[] = {NaturalPixels(97, 61, limit, 3), RandomPixels(97 * 61, limit, 4), Bytes(97 * 61, 1)};
    for (const Bytes& px : pictures) {
      const Bytes data = EncodeData(CodecLZW, bits, 97, 61, false, px, limit);
      ExpectSameFills(data, 97, 61, "whole");
      ExpectSameFills(Reblock(data, 1), 97, 61, "blocks of 1");
      ExpectSameFills(data, 40, 30, "frame smaller than the data");
      ExpectSameFills(data, 101, 70, "frame larger than the data");
      for (int t = 0; t < 40; ++t) {
        Bytes cut(data.begin(), data.begin() + std::ptrdiff_t(random() % data.size()));
        ExpectSameFills(cut, 97, 61, "cut at " + std::to_string(cut.size()));
        Bytes damaged = data;
        for (int flips = 0; flips < 3; ++flips) damaged[1 + random() % (damaged.size() - 2)] ^= std::uint8_t(1u << (random() % 8));
        ExpectSameFills(damaged, 97, 61, "damaged");
      }
    }
  }
}

TEST(DecoderFrameFill, AgreesWithTheRowWalkOnRandomCodesOfEveryCodeSize) {
  // Random codes make strings that refer to entries not made yet, tables that fill up and freeze,
  // first codes after a clear that are no pixel, and (above 8 bits) values wider than a byte.
  std::mt19937 random(23);
  for (int size = 1; size <= 11; ++size)
    for (int t = 0; t < 150; ++t) {
      BitPacker codes;
      const int clear = 1 << size;
      int width = size + 1, made = clear + 2;
      codes.Put(clear, width);
      const int n = 20 + static_cast<int>(random() % 3000);
      for (int k = 0; k < n; ++k) {
        int c = static_cast<int>(random() % (made + 2));
        if (random() % 500 == 0) c = clear;
        if (c == clear + 1 && random() % 4) c = 0;
        codes.Put(c, width);
        if (c == clear) {
          width = size + 1;
          made = clear + 2;
        } else if (made < 4096 && ++made >= (1 << width) && width < 12) {
          ++width;
        }
      }
      const Bytes data = AsImageData(size, codes.Finish(), random() % 2 == 0);
      ExpectSameFills(data, 1 + static_cast<int>(random() % 90), 1 + static_cast<int>(random() % 70),
                      "code size " + std::to_string(size));
    }
}

TEST(DecoderFrameFill, PixelsTheDataDoNotReachKeepTheFill) {
  // Short strings are copied in fixed chunks that run past their end; where the data stop, the
  // rest of the frame must still hold the fill.
  const Bytes px = RandomPixels(200 * 50, 256, 8);
  const Bytes data = EncodeData(CodecLZW, 8, 200, 50, false, px, 256);
  for (std::size_t cut = 40; cut < data.size(); cut += 997) {
    const Bytes part(data.begin(), data.begin() + std::ptrdiff_t(cut));
    const Outcome o = Decode(part, 200, 50, false, 9);
    std::size_t same = 0;
    while (same < px.size() && o.pixels[same] == px[same]) ++same;
    ASSERT_GT(same, 0u);
    for (std::size_t i = same; i < o.pixels.size(); ++i) {
      // A pixel may by chance equal the fill; past the decoded part every pixel must be it.
      if (o.pixels[i] != 9) ADD_FAILURE() << "cut " << cut << " pixel " << i;
      if (o.pixels[i] != 9) break;
    }
  }
}

}  // namespace
