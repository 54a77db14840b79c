// A child program for the writers' out-of-room tests: loads a 24-bit BMP into a work image with
// the default write parameters and saves it with one writer while its files may not grow beyond a
// given size. Run as a program of its own, so that no thread pool of the parent (the colour
// quantiser's) is inherited half-way through a fork.
// Usage: save_under_limit <picture.bmp> <writer index> <target> <limit in bytes>
// Prints "raised: <message>" or "returned".
#include <signal.h>
#include <sys/resource.h>

#include <cstdio>
#include <exception>
#include <string>

#include "imaging/image_view.h"

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  TImageEnView view;
  view.IOBitmap().LoadFromFile(argv[1]);
  const auto type = static_cast<TIOFileType>(std::stoi(argv[2]));
  const rlim_t limit = static_cast<rlim_t>(std::stoull(argv[4]));
  const rlimit r{limit, limit};
  if (setrlimit(RLIMIT_FSIZE, &r) != 0) return 2;
  signal(SIGXFSZ, SIG_IGN);
  try {
    GetViewIO(view).SaveToFile(argv[3], type);
    std::puts("returned");
  } catch (const std::exception& e) {
    std::printf("raised: %s\n", e.what());
  }
  return 0;
}
