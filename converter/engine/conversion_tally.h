#pragma once
// The outcome of a conversion run, as the run hands it to its host at the end.
#include <string>

// What a run did: the files it wrote, the frames or files it could not write with the first
// reason, and the overwrite questions answered No or Cancel.
struct TConversionTally {
  int Written = 0;
  int Failed = 0;
  std::string FirstFailure;  // the first file's part and ": " and why
  int Skipped = 0;
  // A single file that was written without some of its frames (an animated GIF short of a frame,
  // a TV wall with an empty cell): how many, into which file (its part) and why the first was
  // missing. Such a file is not counted as failed.
  int MissingFrames = 0;
  std::string MissingFrom;
  std::string FirstMissing;
};
