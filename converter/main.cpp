// Tarnivo: turns a stretch of a video into an animated GIF, a "TV Wall" or a series of stills.
#include "gif/gif_image.h"
#include "os/file_size_signal.h"
#include "program_entry.h"

int main(int argc, char** argv) {
  os::IgnoreFileSizeSignal();
  const TGIFCodecScope codec;  // the codec's start-up and, at the end of the run, its shut-down
  return RunConverter(argc, argv);
}
