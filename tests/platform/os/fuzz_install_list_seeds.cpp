// The seed lists of the install-list fuzz target, one file per list.
#include <string>

#include "fuzz_seeds.h"
#include "install_list_seeds.h"

std::vector<TFuzzSeed> FuzzSeeds() {
  std::vector<TFuzzSeed> seeds;
  for (const std::string& list : InstallListSeeds())
    seeds.emplace_back("seed" + std::to_string(seeds.size() + 1) + ".txt", std::vector<std::uint8_t>(list.begin(), list.end()));
  return seeds;
}
