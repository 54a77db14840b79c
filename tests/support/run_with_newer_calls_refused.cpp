// Runs a program under the filter of newer_calls_refused.h: run_with_newer_calls_refused PROGRAM ARGS...
#include <unistd.h>

#include <cstdio>
#include <string>

#include "newer_calls_refused.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s PROGRAM [ARGUMENT...]\n", argv[0]);
    return 2;
  }
  if (std::string why; !newer_calls::Refuse(why)) {
    std::fprintf(stderr, "no filter: %s\n", why.c_str());
    return 2;
  }
  execvp(argv[1], argv + 1);
  std::perror(argv[1]);
  return 127;
}
