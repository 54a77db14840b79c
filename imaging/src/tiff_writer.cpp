// TIFF through libtiff, written into memory through client procedures. Palette pictures of 1, 4
// and 8 bits or 8-bit RGB; no compression, LZW, JPEG (24-bit colour only: the format keeps no
// palette under JPEG) or Deflate.
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <mutex>

#include "imaging/color_reduction.h"
#include "imaging/still_writers.h"
#include "writer_support.h"

namespace {

// The in-memory file libtiff writes into: data holds every byte written so far, and pos is the
// offset the next read or write starts at, moved by SeekProc.
struct MemoryFile {
  std::vector<std::uint8_t> data;
  std::uint64_t pos = 0;
};

tmsize_t ReadProc(thandle_t h, void* buf, tmsize_t size) {
  auto* f = static_cast<MemoryFile*>(h);
  // A read at or past the end returns 0 bytes; otherwise it copies whatever is left, at most size
  // bytes.
  if (f->pos >= f->data.size()) return 0;
  const std::uint64_t n = std::min<std::uint64_t>(static_cast<std::uint64_t>(size), f->data.size() - f->pos);
  std::memcpy(buf, f->data.data() + f->pos, static_cast<std::size_t>(n));
  f->pos += n;
  return static_cast<tmsize_t>(n);
}

tmsize_t WriteProc(thandle_t h, void* buf, tmsize_t size) {
  auto* f = static_cast<MemoryFile*>(h);
  try {
    const std::uint64_t end = f->pos + static_cast<std::uint64_t>(size);
    // A write past the end grows the vector, and resize zero-fills any gap left by an earlier seek
    // beyond the end. A failed allocation is caught below, and the -1 tells libtiff the write
    // failed.
    if (end > f->data.size()) f->data.resize(static_cast<std::size_t>(end));
    std::memcpy(f->data.data() + f->pos, buf, static_cast<std::size_t>(size));
    f->pos = end;
    return size;
  } catch (...) {
    return -1;
  }
}

toff_t SeekProc(thandle_t h, toff_t off, int whence) {
  auto* f = static_cast<MemoryFile*>(h);
  std::int64_t base = 0;
  // Any other whence, SEEK_SET included, counts from 0.
  if (whence == SEEK_CUR) base = static_cast<std::int64_t>(f->pos);
  else if (whence == SEEK_END) base = static_cast<std::int64_t>(f->data.size());
  const std::int64_t target = base + static_cast<std::int64_t>(off);
  // A position before the start is refused with -1, and pos stays where it was.
  if (target < 0) return static_cast<toff_t>(-1);
  f->pos = static_cast<std::uint64_t>(target);
  return static_cast<toff_t>(target);
}

// The memory belongs to the caller's MemoryFile, so closing has nothing to release.
int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t h) { return static_cast<toff_t>(static_cast<MemoryFile*>(h)->data.size()); }
// Returning 0 tells libtiff the file cannot be mapped, so it goes through ReadProc instead.
int MapProc(thandle_t, void**, toff_t*) { return 0; }
void UnmapProc(thandle_t, void*, toff_t) {}

void Quiet(const char*, const char*, va_list) {}

// Maps the caller's compression code to the libtiff tag value; any other code throws before any
// TIFF is started.
int CompressionTag(int code) {
  switch (code) {
    case ioTIFF_UNCOMPRESSED: return COMPRESSION_NONE;
    case ioTIFF_LZW: return COMPRESSION_LZW;
    case ioTIFF_JPEG: return COMPRESSION_JPEG;
    case ioTIFF_ZIP: return COMPRESSION_ADOBE_DEFLATE;
  }
  throw EInvalidGraphicOperation("TIFF compression " + std::to_string(code) + " is not supported");
}

struct TiffCloser {
  void operator()(TIFF* t) const { TIFFClose(t); }
};

}  // namespace

void WriteTiff(const TBitmap& picture, const TIOParamsVals& params, TStream& stream) {
  const int bits = RequestedBitsPerPixel(params, "TIFF");
  const int compression = CompressionTag(params.TiffCompression);
  if (compression == COMPRESSION_JPEG && bits != 24)
    throw EInvalidGraphicOperation("TIFF with JPEG compression holds 24-bit colour only");
  if (compression == COMPRESSION_JPEG && (params.TiffJpegQuality < 1 || params.TiffJpegQuality > 100))
    throw EInvalidGraphicOperation("JPEG quality must lie between 1 and 100");
  writer::CheckPicture(picture, 0x7FFFFFFF, "TIFF");
  // The handlers are process-wide, so they are installed once for all calls and threads.
  static std::once_flag silenced;
  // Failures are read from the return values; libtiff's own reports would only reach stderr.
  std::call_once(silenced, [] {
    TIFFSetErrorHandler(Quiet);
    TIFFSetWarningHandler(Quiet);
  });

  const int w = picture.Width(), h = picture.Height();
  // file is declared before tif so it outlives it: TIFFClose, run by the unique_ptr, still writes
  // into it.
  MemoryFile file;
  std::unique_ptr<TIFF, TiffCloser> tif(
      TIFFClientOpen("memory", "w", &file, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc, MapProc, UnmapProc));
  if (!tif) throw EInvalidGraphicOperation("TIFF error: cannot start the file");
  TIFF* t = tif.get();
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(w));
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(h));
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
  std::vector<std::uint8_t> line;
  TIndexedPicture indexed;
  TBitmap scratch;
  const TBitmap* rgb = nullptr;
  // 24 bits means three 8-bit samples per pixel, and only this branch sets a JPEG quality.
  if (bits == 24) {
    rgb = &writer::TrueColor(picture, scratch);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    if (compression == COMPRESSION_JPEG) TIFFSetField(t, TIFFTAG_JPEGQUALITY, params.TiffJpegQuality);
    line.resize(static_cast<std::size_t>(w) * 3);
  } else {
    indexed = ReduceColors(picture, bits);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
    // libtiff expects a full colour map of 2^bits entries, e.g. 16 for 4 bits. Entries beyond the
    // reduced palette stay 0, which is black.
    const std::size_t n = std::size_t(1) << bits;
    std::vector<std::uint16_t> red(n), green(n), blue(n);
    for (std::size_t i = 0; i < std::min(n, indexed.Colors.size()); ++i) {
      // 8-bit channels are widened to TIFF's 16-bit range: 255 * 257 = 65535 and 0 stays 0.
      red[i] = static_cast<std::uint16_t>(indexed.Colors[i].rgbRed * 257);
      green[i] = static_cast<std::uint16_t>(indexed.Colors[i].rgbGreen * 257);
      blue[i] = static_cast<std::uint16_t>(indexed.Colors[i].rgbBlue * 257);
    }
    TIFFSetField(t, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
    // Rows are packed and rounded up to whole bytes: 5 pixels of 4 bits take (20 + 7) / 8 = 3
    // bytes.
    line.resize((static_cast<std::size_t>(w) * bits + 7) / 8);
  }
  // This comes after the sample layout is set, since libtiff derives the default strip height from
  // the row size.
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
  for (int y = 0; y < h; ++y) {
    if (rgb) {
      const std::uint8_t* s = rgb->ScanLine(y);
      for (int x = 0; x < w; ++x) {
        // Each pixel's first and third bytes are swapped, so the scan line's order is reversed
        // into the red, green, blue order declared for PHOTOMETRIC_RGB.
        line[3 * x] = s[3 * x + 2];
        line[3 * x + 1] = s[3 * x + 1];
        line[3 * x + 2] = s[3 * x];
      }
    } else {
      // The row is cleared first because pixels are ORed in.
      std::fill(line.begin(), line.end(), 0);
      for (int x = 0; x < w; ++x) {
        const std::size_t bit = static_cast<std::size_t>(x) * bits;
        // Indices are packed from the most significant bit down. For 4 bits, x = 0 shifts by 4
        // into the high nibble and x = 1 shifts by 0; for 1 bit, x = 3 shifts by 4.
        line[bit >> 3] |= static_cast<std::uint8_t>(indexed.At(x, y) << (8 - bits - (bit & 7)));
      }
    }
    // Rows go out in order from 0, which compressed scanline writing needs.
    if (TIFFWriteScanline(t, line.data(), static_cast<std::uint32_t>(y), 0) < 0)
      throw EInvalidGraphicOperation("TIFF error: cannot write the pixels");
  }
  if (!TIFFWriteDirectory(t)) throw EInvalidGraphicOperation("TIFF error: cannot write the directory");
  // Closing flushes the remaining data into file, so it must happen before the bytes are copied to
  // the stream.
  tif.reset();
  stream.WriteBuffer(file.data.data(), static_cast<std::int64_t>(file.data.size()));
}
