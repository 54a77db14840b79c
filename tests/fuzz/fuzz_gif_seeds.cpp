// Writes the seed corpus of fuzz_gif_load into the folder given as the only argument.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "gif_seed_corpus.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_gif_seeds <folder>\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);
  int count = 0;
  for (const auto& [name, bytes] : GIFSeedCorpus()) {
    std::ofstream out(dir / (name + ".gif"), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) return 1;
    ++count;
  }
  std::printf("%d seeds in %s\n", count, dir.c_str());
  return 0;
}
