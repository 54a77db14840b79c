// Writes the seed lists of the install-list fuzz target into a folder, one file per list.
#include <cstdio>
#include <fstream>
#include <string>

#include "install_list_seeds.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  int n = 0;
  for (const std::string& seed : InstallListSeeds()) {
    std::ofstream out(std::string(argv[1]) + "/seed" + std::to_string(++n) + ".txt", std::ios::binary);
    out << seed;
    if (!out) return 1;
  }
  return 0;
}
