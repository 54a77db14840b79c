// Writes a fuzz target's seed corpus into the folder given as the only argument.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "fuzz_seeds.h"

// The seed writer links no entry point; the declaration in fuzz_seeds.h is for the others.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);
  int count = 0;
  for (const TFuzzSeed& seed : FuzzSeeds()) {
    std::ofstream out(dir / seed.Name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(seed.Bytes.data()), static_cast<std::streamsize>(seed.Bytes.size()));
    if (!out) return 1;
    ++count;
  }
  std::printf("%d seeds in %s\n", count, dir.c_str());
  return 0;
}
