// The fuzz target's entry on every seed, in the ordinary test builds: each seed loads or fails with
// a codec or platform exception, and our own files load and write back unchanged.
#include <gtest/gtest.h>

#include "gdi/exceptions.h"
#include "gif/gif_image.h"
#include "gif_seed_corpus.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

TEST(FuzzGifLoadSeeds, EverySeedLoadsOrIsRefused) {
  const auto seeds = GIFSeedCorpus();
  ASSERT_GT(seeds.size(), 30u);
  for (const auto& [name, bytes] : seeds) {
    SCOPED_TRACE(name);
    EXPECT_NO_THROW(LLVMFuzzerTestOneInput(bytes.data(), bytes.size()));
    if (name.rfind("written-", 0) != 0) continue;
    TMemoryStream in;
    in.Write(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    in.SetPosition(0);
    TGIFImage image;
    image.CodecKind = static_cast<TGIFCodecKind>((name.back() - '0') % 2);  // the odd ones were written with the run-length coder
    image.LoadFromStream(in);
    TMemoryStream out;
    image.SaveToStream(out);
    EXPECT_EQ(out.Bytes(), bytes);
  }
}
