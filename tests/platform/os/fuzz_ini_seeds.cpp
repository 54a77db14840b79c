// Writes the ini fuzz target's seeds into the folder given, one file per seed.
#include <filesystem>
#include <fstream>
#include <iostream>

#include "ini_seed_corpus.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: fuzz_ini_seeds <folder>\n";
    return 2;
  }
  std::filesystem::create_directories(argv[1]);
  for (const auto& [name, text] : IniSeedCorpus())
    std::ofstream(std::filesystem::path(argv[1]) / name, std::ios::binary) << text;
  return 0;
}
