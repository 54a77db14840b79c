// The install-list fuzz target over its seeds, in the ordinary builds: every seed runs without a
// finding, and the fixture is reached (the lists the setup writes are accepted, the planted links
// are not walked through).
#include <gtest/gtest.h>

#include <cstdint>

#include "install_list_seeds.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
int FuzzInstallListAccepted();

namespace {
int Accepted(const std::string& seed) {
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(seed.data()), seed.size());
  return FuzzInstallListAccepted();
}
}  // namespace

TEST(FuzzInstallListSeeds, EverySeedRunsWithoutAFindingAndReachesTheFixture) {
  std::vector<std::string> seeds = InstallListSeeds();
  ASSERT_GE(seeds.size(), 5u);
  // The list as the setup writes it: every line taken.
  EXPECT_EQ(Accepted(seeds[0]), 6);
  for (const std::string& seed : seeds) Accepted(seed);
  // A line through the user's own link above the folder is taken; "." and ".." never are.
  EXPECT_EQ(Accepted("@/via/Tarnivo/Tarnivo"), 1);
  EXPECT_EQ(Accepted("@/Tarnivo/../Tarnivo/Tarnivo"), 0);
}
