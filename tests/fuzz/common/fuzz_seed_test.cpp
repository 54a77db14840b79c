// A fuzz target's entry over every seed of its corpus, in the ordinary test builds, and over a few
// fixed damages of each (cut short, one byte changed): none may end in a sanitizer report, an
// exception or a failed check of the entry. Names must be unique, since the seeds become files of
// one folder. The tests carry the target's name (TARNIVO_FUZZ_SUITE), so that each program's are
// told apart in ctest.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "fuzz_seeds.h"

namespace {

void RunEntry(const std::vector<std::uint8_t>& bytes) {
  EXPECT_NO_THROW(EXPECT_EQ(LLVMFuzzerTestOneInput(bytes.data(), bytes.size()), 0));
}

}  // namespace

TEST(TARNIVO_FUZZ_SUITE, EverySeedRunsClean) {
  const std::vector<TFuzzSeed> seeds = FuzzSeeds();
  ASSERT_FALSE(seeds.empty());
  std::set<std::string> names;
  for (const TFuzzSeed& seed : seeds) {
    SCOPED_TRACE(seed.Name);
    EXPECT_TRUE(names.insert(seed.Name).second) << "seed name used twice";
    RunEntry(seed.Bytes);
  }
}

TEST(TARNIVO_FUZZ_SUITE, DamagedSeedsRunClean) {
  std::mt19937 rng(19);
  for (const TFuzzSeed& seed : FuzzSeeds()) {
    SCOPED_TRACE(seed.Name);
    const std::size_t n = seed.Bytes.size();
    for (int k = 1; k < 8 && n > 1; ++k) RunEntry(std::vector<std::uint8_t>(seed.Bytes.begin(), seed.Bytes.begin() + static_cast<long>(n * k / 8)));
    for (int k = 0; k < 8 && n > 0; ++k) {
      std::vector<std::uint8_t> changed = seed.Bytes;
      changed[rng() % n] = static_cast<std::uint8_t>(rng());
      RunEntry(changed);
    }
  }
}
