#pragma once
// Colour, geometry and arithmetic helpers in the vocabulary of the drawing interface.
#include <cstdint>
#include <cmath>

using TColor = std::int32_t;       // 0x00BBGGRR, or a system colour (0x80000000 | index), or clNone
using COLORREF = std::uint32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;
// System colours; ColorToRGB resolves them to the fixed values of our light desktop theme.
inline constexpr TColor clSystemColor = static_cast<TColor>(0x80000000u);
inline constexpr TColor clBtnFace = static_cast<TColor>(0x8000000Fu);
inline constexpr TColor clWindow = static_cast<TColor>(0x80000005u);
inline constexpr TColor clWindowText = static_cast<TColor>(0x80000008u);

constexpr COLORREF RGB(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
constexpr std::uint8_t GetRValue(COLORREF c) { return static_cast<std::uint8_t>(c & 0xFF); }
constexpr std::uint8_t GetGValue(COLORREF c) { return static_cast<std::uint8_t>((c >> 8) & 0xFF); }
constexpr std::uint8_t GetBValue(COLORREF c) { return static_cast<std::uint8_t>((c >> 16) & 0xFF); }

// Resolves system colours to RGB; clNone and clDefault give black, plain colours pass through.
COLORREF ColorToRGB(TColor color);

#pragma pack(push, 1)
struct PALETTEENTRY {
  std::uint8_t peRed = 0, peGreen = 0, peBlue = 0, peFlags = 0;
};
struct RGBQUAD {
  std::uint8_t rgbBlue = 0, rgbGreen = 0, rgbRed = 0, rgbReserved = 0;
};
struct TRGBTriple {
  std::uint8_t rgbtBlue = 0, rgbtGreen = 0, rgbtRed = 0;
};
struct BITMAPFILEHEADER {
  std::uint16_t bfType = 0x4D42;
  std::uint32_t bfSize = 0;
  std::uint16_t bfReserved1 = 0, bfReserved2 = 0;
  std::uint32_t bfOffBits = 0;
};
struct BITMAPINFOHEADER {
  std::uint32_t biSize = 40;
  std::int32_t biWidth = 0, biHeight = 0;
  std::uint16_t biPlanes = 1, biBitCount = 0;
  std::uint32_t biCompression = 0, biSizeImage = 0;
  std::int32_t biXPelsPerMeter = 0, biYPelsPerMeter = 0;
  std::uint32_t biClrUsed = 0, biClrImportant = 0;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPFILEHEADER) == 14 && sizeof(BITMAPINFOHEADER) == 40);

inline constexpr std::uint8_t PC_NOCOLLAPSE = 0x04;
inline constexpr std::uint32_t BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3;

struct TPoint {
  int X = 0, Y = 0;
  bool operator==(const TPoint&) const = default;
};
struct TRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  bool operator==(const TRect&) const = default;
};
constexpr TRect Rect(int left, int top, int right, int bottom) { return TRect{left, top, right, bottom}; }
// Intersection of two rectangles; an empty result is all zeros, as the drawing interface gives it.
bool IntersectRect(TRect& out, const TRect& a, const TRect& b);
bool PtInRect(const TRect& r, TPoint p);

// (a * b) / c with a 64-bit product, rounded to the nearest integer (halves away from zero);
// a zero divisor gives -1, as the drawing interface does.
int MulDiv(int a, int b, int c);

// Nearest integer, halves to the even neighbour; the one rounding helper of the project.
std::int64_t RoundHalfEven(double value);
