// The seeds our own writer made read and write back byte for byte: the round trip of the fuzz
// entry starts from files that are known to survive it unchanged.
#include <gtest/gtest.h>

#include "fuzz_seeds.h"
#include "gif/gif_image.h"

TEST(FuzzGifLoadSeeds, OurOwnFilesWriteBackUnchanged) {
  int written = 0;
  for (const TFuzzSeed& seed : FuzzSeeds()) {
    if (seed.Name.rfind("written-", 0) != 0) continue;
    SCOPED_TRACE(seed.Name);
    ++written;
    TMemoryStream in;
    in.Write(seed.Bytes.data(), static_cast<std::int64_t>(seed.Bytes.size()));
    in.SetPosition(0);
    TGIFImage image;
    // The odd ones were written with the run-length coder: "written-<n>.gif".
    image.CodecKind = static_cast<TGIFCodecKind>((seed.Name[8] - '0') % 2);
    image.LoadFromStream(in);
    TMemoryStream out;
    image.SaveToStream(out);
    EXPECT_EQ(out.Bytes(), seed.Bytes);
  }
  EXPECT_EQ(written, 6);
}
