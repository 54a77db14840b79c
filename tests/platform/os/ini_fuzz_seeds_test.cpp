// The ini fuzz target's entry on every seed, in the ordinary test builds.
#include <gtest/gtest.h>

#include <cstdint>

#include "ini_seed_corpus.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

TEST(FuzzIniSeeds, EverySeedReadsAndWritesBackLineForLine) {
  for (const auto& [name, text] : IniSeedCorpus()) {
    SCOPED_TRACE(name);
    // The entry aborts on a broken property, which fails the test program.
    EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), 0);
  }
}
