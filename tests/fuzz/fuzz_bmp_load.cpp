// libFuzzer target: arbitrary bytes into the raster layer's BMP reader (TBitmap::LoadFromStream),
// which the codec's bitmap path and the still writers read back through. What loaded is drawn
// scaled onto a small canvas (every format's pixels read), written back and read again: the copy
// must load and hold the same size, format, colour table and rows. Loading may fail only with the
// platform's exceptions; anything else (another exception, a crash, a sanitizer report, a leak, a
// broken round trip) is a finding.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz_seeds.h"
#include "gdi/bitmap.h"
#include "gdi/canvas.h"
#include "gdi/exceptions.h"
#include "gdi/stream.h"

namespace {

// Run-length data may leave all but a few pixels of a large bitmap to the zero fill, so a small
// input can ask for the reader's whole bitmap limit (2 GiB). Those inputs are passed over: past
// 256 x 256 pixels such a bitmap has no path a smaller one lacks, and filling it would only
// measure memory speed. Uncompressed rows must be in the input, which bounds them by its length.
constexpr std::int64_t kRunLengthPixelLimit = std::int64_t{1} << 16;

std::uint32_t U32(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
}

bool DeclaresLargeRunLengthBitmap(const std::uint8_t* data, std::size_t size) {
  if (size < 34 || U32(data + 14) < 20) return false;  // no compression field in a core header
  const std::int64_t width = static_cast<std::int32_t>(U32(data + 18));
  const std::int64_t height = static_cast<std::int32_t>(U32(data + 22));
  const std::uint32_t compression = U32(data + 30);
  return (compression == BI_RLE8 || compression == BI_RLE4) &&
         (width < 0 ? -width : width) * (height < 0 ? -height : height) > kRunLengthPixelLimit;
}

bool Load(TBitmap& bitmap, const std::uint8_t* data, std::size_t size) {
  TMemoryStream input;
  if (size > 0) input.Write(data, static_cast<std::int64_t>(size));
  input.SetPosition(0);
  try {
    bitmap.LoadFromStream(input);
    return true;
  } catch (const Exception&) {
    return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (DeclaresLargeRunLengthBitmap(data, size)) return 0;
  TBitmap bitmap;
  if (!Load(bitmap, data, size)) return 0;
  FUZZ_CHECK(bitmap.Width() > 0 && bitmap.Height() > 0, "an empty bitmap loaded");

  TBitmap canvas(16, 16, pf24bit);
  canvas.Canvas().StretchDraw(Rect(0, 0, 16, 16), bitmap);

  TMemoryStream output;
  bitmap.SaveToStream(output);
  TBitmap again;
  const std::vector<std::uint8_t>& written = output.Bytes();
  FUZZ_CHECK(Load(again, written.data(), written.size()), "a file we wrote does not load");
  FUZZ_CHECK(again.Width() == bitmap.Width() && again.Height() == bitmap.Height(), "size changed");
  FUZZ_CHECK(again.PixelFormat() == bitmap.PixelFormat(), "format changed");
  const std::vector<RGBQUAD>& a = bitmap.ColorTable();
  const std::vector<RGBQUAD>& b = again.ColorTable();
  FUZZ_CHECK(a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(RGBQUAD)) == 0),
             "colour table changed");
  const std::size_t stride = static_cast<std::size_t>(bitmap.Stride());
  for (int y = 0; y < bitmap.Height(); ++y)
    FUZZ_CHECK(std::memcmp(bitmap.ScanLine(y), again.ScanLine(y), stride) == 0, "pixels changed");
  return 0;
}
