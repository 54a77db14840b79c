// PNG through libpng: palette pictures of 1, 4 or 8 bits, or 8-bit RGB.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "imaging/color_reduction.h"
#include "imaging/still_writers.h"
#include "writer_support.h"

namespace {

// Shared by libpng as both its output pointer and its error pointer: the encoded bytes go to out,
// and OnError leaves its message in error for WritePng to report after Encode returns false.
struct PngSink {
  writer::Bytes* out;
  char error[200];
};

// A C++ exception must not unwind through libpng's C frames, so a failed append becomes png_error,
// which reaches OnError and jumps back to Encode.
void SinkWrite(png_structp png, png_bytep data, png_size_t length) {
  try {
    static_cast<PngSink*>(png_get_io_ptr(png))->out->Append(data, length);
  } catch (...) {
    png_error(png, "Out of memory");
  }
}
void SinkFlush(png_structp) {}
// snprintf cuts a long message to fit the buffer; the longjmp is required because libpng must not
// get control back after an error.
void OnError(png_structp png, png_const_charp message) {
  auto* sink = static_cast<PngSink*>(png_get_error_ptr(png));
  std::snprintf(sink->error, sizeof sink->error, "%s", message);
  png_longjmp(png, 1);
}
void OnWarning(png_structp, png_const_charp) {}

// Only plain data lives in this frame: libpng leaves it by longjmp on an error.
bool Encode(PngSink* sink, png_uint_32 width, png_uint_32 height, int depth, bool palette, const png_color* colors,
            int colorCount, png_bytep* rows) {
  // Creation failed before any error handler could run, so the message is written here.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, sink, OnError, OnWarning);
  if (!png) {
    std::snprintf(sink->error, sizeof sink->error, "Out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  // setjmp returns nonzero when OnError jumps back; both this first failure and any later libpng
  // error free the structures here.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, sink, SinkWrite, SinkFlush);
  // Palette pictures keep their 1, 4 or 8 bits; RGB always uses 8 bits per sample.
  png_set_IHDR(png, info, width, height, depth, palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (palette) png_set_PLTE(png, info, colors, colorCount);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

void WritePng(const TBitmap& picture, const TIOParamsVals& params, TStream& stream) {
  const int bits = RequestedBitsPerPixel(params, "PNG");
  writer::CheckPicture(picture, 0x7FFFFFFF, "PNG");
  const int w = picture.Width(), h = picture.Height();
  const bool palette = bits <= 8;
  std::vector<png_color> colors;
  std::vector<std::vector<std::uint8_t>> lines(static_cast<std::size_t>(h));
  if (palette) {
    const TIndexedPicture indexed = ReduceColors(picture, bits);
    for (const RGBQUAD& q : indexed.Colors) colors.push_back(png_color{q.rgbRed, q.rgbGreen, q.rgbBlue});
    // A PNG palette needs at least one entry, so an empty reduction still gets black.
    if (colors.empty()) colors.push_back(png_color{0, 0, 0});
    const std::size_t lineBytes = (static_cast<std::size_t>(w) * bits + 7) / 8;
    for (int y = 0; y < h; ++y) {
      auto& line = lines[static_cast<std::size_t>(y)];
      line.assign(lineBytes, 0);
      for (int x = 0; x < w; ++x) {
        const unsigned v = indexed.At(x, y);
        const std::size_t bit = static_cast<std::size_t>(x) * bits;
        // Pixels are packed high bits first: at 4 bits, x = 2 gives bit 8, byte 1, shift 4 (high
        // nibble); x = 3 gives bit 12, shift 0 (low nibble).
        line[bit >> 3] |= static_cast<std::uint8_t>(v << (8 - bits - (bit & 7)));
      }
    }
  } else {
    TBitmap scratch;
    const TBitmap& rgb = writer::TrueColor(picture, scratch);
    for (int y = 0; y < h; ++y) {
      auto& line = lines[static_cast<std::size_t>(y)];
      line.resize(static_cast<std::size_t>(w) * 3);
      const std::uint8_t* s = rgb.ScanLine(y);
      for (int x = 0; x < w; ++x) {
        // Scan lines hold blue, green, red; PNG wants red first.
        line[3 * x] = s[3 * x + 2];
        line[3 * x + 1] = s[3 * x + 1];
        line[3 * x + 2] = s[3 * x];
      }
    }
  }
  // The pointers reach into lines, which must stay alive until Encode has finished.
  std::vector<png_bytep> rows(static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y) rows[static_cast<std::size_t>(y)] = lines[static_cast<std::size_t>(y)].data();
  writer::Bytes out;
  PngSink sink{&out, {}};
  if (!Encode(&sink, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), palette ? bits : 8, palette, colors.data(),
              static_cast<int>(colors.size()), rows.data()))
    throw EInvalidGraphicOperation(std::string("PNG error: ") + sink.error);
  // Nothing reaches the stream unless the whole encode succeeded.
  out.Flush(stream);
}
