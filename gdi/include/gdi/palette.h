#pragma once
// Logical palettes with handle semantics. A handle is a number; 0 is "no palette". Handles are
// checked on every use, so a deleted or made-up handle reads as an empty palette instead of
// touching freed memory. All functions are safe to call from any thread.
#include <cstdint>
#include <vector>
#include "gdi/types.h"

using HPALETTE = std::uintptr_t;

// Creates a palette of the given entries (at most 1024, like a logical palette's 16-bit count
// allows in practice); 0 when count is 0 or larger than that.
HPALETTE CreatePalette(const PALETTEENTRY* entries, int count);
HPALETTE CreatePalette(const std::vector<PALETTEENTRY>& entries);
// Copies count entries from start into out; returns how many were copied (0 for a bad handle).
// With out == nullptr, returns the palette's entry count.
int GetPaletteEntries(HPALETTE palette, int start, int count, PALETTEENTRY* out);
int SetPaletteEntries(HPALETTE palette, int start, int count, const PALETTEENTRY* in);
// The entry count, as the drawing interface's object query reports it; 0 for a bad handle.
int GetPaletteEntryCount(HPALETTE palette);
std::vector<PALETTEENTRY> PaletteEntries(HPALETTE palette);
// Deletes a palette; deleting a stock palette does nothing and succeeds. False for a bad handle.
bool DeleteObject(HPALETTE palette);
bool IsPaletteHandle(HPALETTE palette);
// Palettes created and not yet deleted, the stock palette not counted: what a leak check compares.
int LivePaletteHandleCount();
// Owns one palette handle, the way std::unique_ptr owns an object: the handle is deleted when the
// owner goes or is given another, unless it was released first. For every place that must free a
// palette it made or was handed.
class TPaletteHandle {
public:
  TPaletteHandle() = default;
  explicit TPaletteHandle(HPALETTE palette) : palette_(palette) {}
  ~TPaletteHandle() { reset(); }
  TPaletteHandle(TPaletteHandle&& other) noexcept : palette_(other.release()) {}
  TPaletteHandle& operator=(TPaletteHandle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  TPaletteHandle(const TPaletteHandle&) = delete;
  TPaletteHandle& operator=(const TPaletteHandle&) = delete;

  HPALETTE get() const { return palette_; }
  explicit operator bool() const { return palette_ != 0; }
  // Hands the handle over; the caller frees it now.
  HPALETTE release() {
    const HPALETTE palette = palette_;
    palette_ = 0;
    return palette;
  }
  void reset(HPALETTE palette = 0) {
    if (palette == palette_) return;
    const HPALETTE old = palette_;
    palette_ = palette;
    if (old) DeleteObject(old);
  }

private:
  HPALETTE palette_ = 0;
};

// A new palette with the same entries; 0 for a bad handle.
HPALETTE CopyPalette(HPALETTE palette);
// Index of the entry nearest to the colour (smallest squared distance, first wins); -1 for an
// empty or bad palette.
int GetNearestPaletteIndex(HPALETTE palette, COLORREF color);

// The stock default palette: the 20 static system colours (the 16 VGA colours with the four extra
// system colours in the middle). It is never deleted.
HPALETTE GetStockDefaultPalette();
// A new 256-entry halftone palette (the screen's halftone palette on a true-colour desktop).
HPALETTE CreateHalftonePalette();

// The fixed tables behind them.
const PALETTEENTRY (&SystemColors20())[20];
const PALETTEENTRY (&HalftoneColors256())[256];
const PALETTEENTRY (&VgaColors16())[16];

// The screen is never a palette display on a Linux desktop.
inline constexpr bool PaletteDisplay = false;
