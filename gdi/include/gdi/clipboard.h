#pragma once
// The clipboard as data: blocks of bytes under format numbers, plus the palette that goes with a
// bitmap. The program keeps one such clipboard; the form layer copies it to and from the desktop's
// clipboard. Named formats get numbers the way the window system hands them out.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>
#include "gdi/palette.h"

using TClipboardFormat = std::uint32_t;

// A plain bitmap: the bytes of a BMP file.
inline constexpr TClipboardFormat CF_BITMAP = 2;
inline constexpr TClipboardFormat CF_PALETTE = 9;

// The number of a named format: the same name (case-insensitive) always gives the same number,
// numbers start at 0xC000. 0 for an empty name.
TClipboardFormat RegisterClipboardFormat(const std::string& name);
// The name a format was registered under; empty for the standard formats and unknown numbers.
std::string ClipboardFormatName(TClipboardFormat format);

class TClipboardData {
public:
  TClipboardData() = default;
  ~TClipboardData();
  TClipboardData(const TClipboardData&) = delete;
  TClipboardData& operator=(const TClipboardData&) = delete;

  // Puts bytes under a format, replacing what was there. False, with nothing changed, when the
  // clipboard refuses them (see Accepts).
  bool SetAsBytes(TClipboardFormat format, std::vector<std::uint8_t> bytes);
  // The bytes under a format, or nullptr.
  const std::vector<std::uint8_t>* Bytes(TClipboardFormat format) const;
  bool HasFormat(TClipboardFormat format) const { return Bytes(format) != nullptr; }
  // The formats held, in the order they were first set.
  std::vector<TClipboardFormat> Formats() const;

  // The palette of the bitmap on the clipboard; the clipboard owns it and deletes the one it had.
  void SetPalette(HPALETTE palette);
  HPALETTE Palette() const { return palette_.get(); }

  // Empties the clipboard and deletes its palette.
  void Clear();

  // Asked before bytes are stored; none accepts everything. The form layer uses it when the
  // desktop's clipboard cannot take data.
  std::function<bool(TClipboardFormat format, std::size_t size)> Accepts;

private:
  std::vector<std::pair<TClipboardFormat, std::vector<std::uint8_t>>> blocks_;
  TPaletteHandle palette_;
};

// The program's clipboard.
TClipboardData& Clipboard();
