#pragma once
// The seed corpus of one fuzz target: each target's seed writer source defines FuzzSeeds(). The
// run scripts write the seeds into a folder before fuzzing (fuzz_seed_writer.cpp); the ordinary
// builds run the target's entry over every seed as a test (fuzz_seed_test.cpp).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

struct TFuzzSeed {
  TFuzzSeed(std::string name, std::vector<std::uint8_t> bytes) : Name(std::move(name)), Bytes(std::move(bytes)) {}
  std::string Name;  // a file name, with its extension
  std::vector<std::uint8_t> Bytes;
};

std::vector<TFuzzSeed> FuzzSeeds();

// The entry point every target defines.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

// A finding that no sanitizer sees (a broken round trip, a refused reload): reported and ended
// like a crash, so that libFuzzer keeps the input and a test over the seeds fails.
#define FUZZ_CHECK(condition, what)                                                         \
  do {                                                                                      \
    if (!(condition)) {                                                                     \
      std::fprintf(stderr, "fuzz check failed at %s:%d: %s\n", __FILE__, __LINE__, (what)); \
      std::abort();                                                                         \
    }                                                                                       \
  } while (false)
