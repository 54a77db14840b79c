#pragma once
// The files the setup carries inside itself, placed into the program by the build: each one's
// bytes exactly as the build made them.
#include <cstdint>
#include <span>

namespace setup {

struct TPayloadEntry {
  const char* Name;             // relative to the installation folder, "/" between folders
  const std::uint8_t* Begin;
  const std::uint8_t* End;
  bool Executable;              // a program or a shared library: written with execute rights
};

// Every payload file in writing order (the help file, the converter, the uninstaller, then the
// libraries of "LibAV").
std::span<const TPayloadEntry> EmbeddedPayload();

}  // namespace setup
