#pragma once
// What the conversion tests read back from a run, with the engine's tests and the windows' alike:
// files, an outside tool's word on them, and the finish question's text.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace conversion_test {

// What a command prints on its standard output.
inline std::string ToolOutput(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

inline std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline const std::string kFinish =
    "                 Generation process finish!\r         Do you want to open destination folder?";

}  // namespace conversion_test
