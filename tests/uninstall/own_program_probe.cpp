// Says which file it is, as the uninstaller finds its own file: three lines (the path, where its
// bytes are read, why the path is not known), written to the file named by its one argument. Its
// output would mix with what a sanitizer build's runtime says without /proc.
#include <cstdio>
#include <fstream>

#include "os/own_program.h"
#include "private_copy.h"

// The probe runs without /proc, where a sanitizer build's runtime reads no options (it reads them
// from /proc/self/environ) and its leak check at exit cannot stop the threads: it checks no leaks.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

int main(int argc, char** argv) {
  const os::TOwnProgram own = os::RunningProgram(argc > 0 ? argv[0] : nullptr, uninstall::NamesPrivateCopy);
  const std::string report = own.Path.string() + "\n" + own.Image.string() + "\n" + own.Unknown + "\n";
  if (argc < 2) return 2;
  // Written beside and renamed, so that a reader never sees half of it.
  const std::string part = std::string(argv[1]) + ".part";
  std::ofstream(part, std::ios::binary) << report;
  return std::rename(part.c_str(), argv[1]) == 0 ? 0 : 1;
}
