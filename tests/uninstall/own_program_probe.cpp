// Says which file it is, as the uninstaller finds its own file: three lines (the path, where its
// bytes are read, why the path is not known), written to the file named by its one argument
// (started detached, it has no output anyone reads) or else to its output.
#include <cstdio>
#include <fstream>
#include <iostream>

#include "own_program.h"

int main(int argc, char** argv) {
  const uninstall::TOwnProgram own = uninstall::RunningProgram(argc > 0 ? argv[0] : nullptr);
  const std::string report = own.Path.string() + "\n" + own.Image.string() + "\n" + own.Unknown + "\n";
  if (argc < 2) {
    std::cout << report;
    return 0;
  }
  // Written beside and renamed, so that a reader never sees half of it.
  const std::string part = std::string(argv[1]) + ".part";
  std::ofstream(part, std::ios::binary) << report;
  return std::rename(part.c_str(), argv[1]) == 0 ? 0 : 1;
}
