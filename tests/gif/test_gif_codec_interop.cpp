// giflib as the independent judge of the image data: our encoders' output decoded by giflib, and
// giflib's encoder output decoded by us.
#include <gtest/gtest.h>

#include "gif/gif_encoders.h"
#include "stream_testutil.h"

using namespace streamtest;

namespace {

// Checks the GIF image-data codecs against giflib, one case per frame shape. Pixels below 1 <<
// bits, natural or random from seed 17, are encoded with LZW and RLE, plain and interlaced,
// wrapped as a one-frame GIF, and giflib must decode exactly them; then giflib encodes the same
// pixels and our decoder must return them with no warnings.
struct Frame {
  const char* name;
  int bits, width, height;
  bool natural;
};

class CodecInterop : public ::testing::TestWithParam<Frame> {};

TEST_P(CodecInterop, GiflibReadsOursAndWeReadGiflibs) {
  const Frame& f = GetParam();
  // With bits 3, limit is 8, so every pixel index fits the code size the data is declared with.
  const int limit = 1 << f.bits;
  const Bytes px = f.natural ? NaturalPixels(f.width, f.height, limit, 17)
                             : RandomPixels(static_cast<std::size_t>(f.width) * f.height, limit, 17);
  for (bool interlaced : {false, true}) {
    for (TGIFCodecKind codec : {CodecLZW, CodecRLE}) {
      const Bytes gif = WrapAsGIF(f.width, f.height, f.bits, interlaced,
                                  EncodeData(codec, f.bits, f.width, f.height, interlaced, px, limit));
      const auto frames = GiflibDecode(gif);
      ASSERT_EQ(frames.size(), 1u);
      EXPECT_EQ(frames[0].interlaced, interlaced);
      EXPECT_EQ(frames[0].pixels, px) << "codec " << int(codec) << " interlaced " << interlaced;
    }
    const Bytes theirs = ImageDataOf(GiflibEncode(f.width, f.height, f.bits, interlaced, px));
    std::vector<std::string> warnings;
    std::int64_t end = 0;
    EXPECT_EQ(DecodeData(theirs, f.width, f.height, interlaced, 0, &warnings, &end), px)
        << "interlaced " << interlaced;
    EXPECT_TRUE(warnings.empty());
    // The decoder reports where it stopped, so reading short of or past the encoded data fails
    // here.
    EXPECT_EQ(end, static_cast<std::int64_t>(theirs.size()));
  }
}

// Shapes cover bit depths 1 through 8, including a one-pixel-wide and a one-pixel-high frame.
INSTANTIATE_TEST_SUITE_P(Frames, CodecInterop,
                         ::testing::Values(Frame{"Bits1", 1, 31, 17, false}, Frame{"Bits2", 2, 64, 9, false},
                                           Frame{"Bits3", 3, 50, 50, true}, Frame{"Bits4", 4, 129, 3, false},
                                           Frame{"Bits5", 5, 200, 150, true}, Frame{"Bits6", 6, 1, 300, false},
                                           Frame{"Bits7", 7, 300, 1, false}, Frame{"Bits8", 8, 640, 480, true},
                                           Frame{"Bits8Random", 8, 256, 256, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
