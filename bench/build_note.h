#pragma once
// The first lines every benchmark prints: which build of our libraries it measures. Timings only
// mean something in the normal build (RelWithDebInfo, optimised); a run of an unoptimised or
// debug build says so first, in the way Google Benchmark warns about a debug build of itself.
#include <cstdio>
#include <cstring>

#ifndef TARNIVO_BUILD_TYPE
#define TARNIVO_BUILD_TYPE ""
#endif

inline bool TarnivoBuildIsDebug() {
#if !defined(__OPTIMIZE__) || !defined(NDEBUG)
  return true;
#else
  return std::strcmp(TARNIVO_BUILD_TYPE, "Debug") == 0;
#endif
}

inline void PrintBuildNote() {
  if (TarnivoBuildIsDebug())
    std::printf("***WARNING*** Tarnivo was built as DEBUG (%s). Timings may be affected.\n",
                TARNIVO_BUILD_TYPE[0] ? TARNIVO_BUILD_TYPE : "no build type");
  std::printf("Tarnivo build: %s%s\n", TARNIVO_BUILD_TYPE[0] ? TARNIVO_BUILD_TYPE : "(no build type)",
              TarnivoBuildIsDebug() ? "" : ", the normal optimised build");
  std::fflush(stdout);
}
