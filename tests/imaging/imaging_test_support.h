#pragma once
// Small fixtures for the imaging tests: bitmaps from a colour function, pixel reads, and running
// an outside tool.
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "gdi/bitmap.h"

struct Bgr {
  int r = 0, g = 0, b = 0;
  bool operator==(const Bgr&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Bgr& c) {
  return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// A 24-bit bitmap whose pixel (x, y), y counted from the top, is colour(x, y).
inline void Fill(TBitmap& bitmap, int w, int h, const std::function<Bgr(int, int)>& colour) {
  bitmap.SetPixelFormat(pf24bit);
  bitmap.SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Bgr c = colour(x, y);
      bitmap.SetPixelRGB(x, y, RGB(static_cast<std::uint8_t>(c.r), static_cast<std::uint8_t>(c.g), static_cast<std::uint8_t>(c.b)));
    }
}

inline Bgr PixelAt(const TBitmap& bitmap, int x, int y) {
  const COLORREF c = bitmap.GetPixelRGB(x, y);
  return Bgr{GetRValue(c), GetGValue(c), GetBValue(c)};
}

struct ToolResult {
  int exitCode = -1;
  std::string output;
};

// Runs a shell command and returns its exit code and standard output (standard error joined).
inline ToolResult RunTool(const std::string& command) {
  ToolResult result;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return result;
  std::array<char, 4096> buffer{};
  std::size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) result.output.append(buffer.data(), n);
  const int status = pclose(pipe);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

inline std::filesystem::path FreshTestDir(const std::string& name) {
  const std::filesystem::path dir = std::filesystem::path(TARNIVO_TEST_TMP) / "imaging" / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}
