// Tarnivo: turns a stretch of a video into an animated GIF, a "TV Wall" or a series of stills.
#include "program_entry.h"

int main(int argc, char** argv) { return RunConverter(argc, argv); }
