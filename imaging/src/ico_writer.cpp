// Windows icons: a directory of images, each a bitmap header of twice the image height, the
// colour table (4 and 8 bits), the pixels bottom row first (blue, green, red and alpha at 32 bits)
// and the one-bit AND mask, set where the picture is transparent.
#include "imaging/color_reduction.h"
#include "imaging/resample.h"
#include "imaging/still_writers.h"
#include "writer_support.h"

namespace {

// Largest side accepted; a 256-pixel side is stored as 0 in the one-byte directory field.
constexpr int kMaxIconSide = 256;

// One directory entry's image: its size, its bit depth, and the bytes written at its offset.
struct IconImage {
  int width, height, bits;
  std::vector<std::uint8_t> data;  // header, table, pixels, mask
};

// The picture's alpha at an icon of w x h: the nearest source pixel's, opaque without alpha.
std::vector<std::uint8_t> AlphaAt(const TBitmap& picture, const std::vector<std::uint8_t>& alpha, int w, int h) {
  // Defaults to opaque. The result is returned unchanged when alpha does not have one byte per
  // picture pixel, which includes an empty alpha.
  std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 255);
  if (alpha.size() != static_cast<std::size_t>(picture.Width()) * static_cast<std::size_t>(picture.Height())) return out;
  for (int y = 0; y < h; ++y) {
    // Maps each icon pixel centre to the nearest source pixel. For a picture 100 high and h = 32,
    // y = 0 gives 100 / 64 = 1 and y = 31 gives 6300 / 64 = 98.
    const std::int64_t sy = ((2 * static_cast<std::int64_t>(y) + 1) * picture.Height()) / (2 * static_cast<std::int64_t>(h));
    for (int x = 0; x < w; ++x) {
      const std::int64_t sx = ((2 * static_cast<std::int64_t>(x) + 1) * picture.Width()) / (2 * static_cast<std::int64_t>(w));
      out[static_cast<std::size_t>(y) * w + x] = alpha[static_cast<std::size_t>(sy * picture.Width() + sx)];
    }
  }
  return out;
}

IconImage MakeImage(const TBitmap& picture, const std::vector<std::uint8_t>& alpha, TIconSize size, int bits) {
  const int w = size.Width, h = size.Height;
  TBitmap sized;
  if (w == picture.Width() && h == picture.Height()) {
    sized.Assign(&picture);
    // The loops below read three bytes per pixel, so a same-size copy is forced to 24-bit.
    if (sized.PixelFormat() != pf24bit) sized.SetPixelFormat(pf24bit);
  } else {
    ResampleBitmap(picture, sized, w, h, rfBSpline);
  }
  // Alpha is sampled from the original picture, not from the resized one.
  const std::vector<std::uint8_t> a = AlphaAt(picture, alpha, w, h);
  // Transparent pixels are black under the mask, so that the screen shows through unchanged.
  for (int y = 0; y < h; ++y) {
    std::uint8_t* row = sized.ScanLine(y);
    for (int x = 0; x < w; ++x)
      if (a[static_cast<std::size_t>(y) * w + x] < 128) row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = 0;
  }

  IconImage image{w, h, bits, {}};
  writer::Bytes b;
  // The pixel and mask row lengths; their sum times h is the image size written into the header.
  const std::int64_t pixelStride = RowStrideOf(w, bits);
  const std::int64_t maskStride = RowStrideOf(w, 1);
  TIndexedPicture indexed;
  if (bits <= 8) indexed = ReduceColors(sized, bits);
  // 16 table entries at 4 bits, 256 at 8 bits, and none at 32 bits.
  const std::uint32_t colors = bits <= 8 ? (1u << bits) : 0;
  b.U32(40);
  b.U32(static_cast<std::uint32_t>(w));
  // The height is doubled because the pixel rows are followed by the same number of mask rows.
  b.U32(static_cast<std::uint32_t>(2 * h));
  b.U16(1);
  b.U16(static_cast<std::uint32_t>(bits));
  b.U32(0);
  b.U32(static_cast<std::uint32_t>((pixelStride + maskStride) * h));
  b.U32(0);
  b.U32(0);
  b.U32(colors);
  b.U32(0);
  for (std::uint32_t i = 0; i < colors; ++i) {
    // Table slots beyond the reduced colours are written as zero.
    const RGBQUAD q = i < indexed.Colors.size() ? indexed.Colors[i] : RGBQUAD{};
    b.Append(&q, 4);
  }
  std::vector<std::uint8_t> line;
  for (int y = h - 1; y >= 0; --y) {
    line.assign(static_cast<std::size_t>(pixelStride), 0);
    const std::uint8_t* row = sized.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      if (bits == 32) {
        line[4 * x] = row[3 * x];
        line[4 * x + 1] = row[3 * x + 1];
        line[4 * x + 2] = row[3 * x + 2];
        line[4 * x + 3] = a[static_cast<std::size_t>(y) * w + x];
      } else if (bits == 8) {
        line[static_cast<std::size_t>(x)] = indexed.At(x, y);
      } else {
        // Two pixels share a byte, with even x in the high nibble; x = 5 goes to byte 2, low
        // nibble.
        line[static_cast<std::size_t>(x) >> 1] |= static_cast<std::uint8_t>(indexed.At(x, y) << ((x & 1) ? 0 : 4));
      }
    }
    b.Append(line.data(), line.size());
  }
  for (int y = h - 1; y >= 0; --y) {
    line.assign(static_cast<std::size_t>(maskStride), 0);
    for (int x = 0; x < w; ++x)
      if (a[static_cast<std::size_t>(y) * w + x] < 128) line[static_cast<std::size_t>(x) >> 3] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
    b.Append(line.data(), line.size());
  }
  image.data = std::move(b.data);
  return image;
}

}  // namespace

void WriteIco(const TBitmap& picture, const std::vector<std::uint8_t>& alpha, const TIOParamsVals& params,
              TStream& stream) {
  writer::CheckPicture(picture, 0x7FFFFFFF, "ICO");
  std::vector<std::pair<TIconSize, int>> wanted;
  for (std::size_t i = 0; i < params.IconSizes.size(); ++i) {
    const TIconSize s = params.IconSizes[i];
    const int bits = params.IconBitCounts[i];
    // A zero width, height or bit count ends the list, and any entries after it are ignored.
    if (s.Width == 0 || s.Height == 0 || bits == 0) break;
    if (s.Width < 0 || s.Height < 0 || s.Width > kMaxIconSide || s.Height > kMaxIconSide)
      throw EInvalidGraphicOperation("ICO cannot hold an image of " + std::to_string(s.Width) + " x " + std::to_string(s.Height));
    if (bits != 4 && bits != 8 && bits != 32)
      throw EInvalidGraphicOperation("ICO images of " + std::to_string(bits) + " bits per pixel are not supported");
    wanted.emplace_back(s, bits);
  }
  if (wanted.empty()) throw EInvalidGraphicOperation("ICO has no image size to write");
  std::vector<IconImage> images;
  // Each image is built independently from the full picture.
  for (const auto& [size, bits] : wanted) images.push_back(MakeImage(picture, alpha, size, bits));

  writer::Bytes b;
  b.U16(0);
  b.U16(1);  // icon
  b.U16(static_cast<std::uint32_t>(images.size()));
  // The first image follows the 6-byte header and 16 bytes per entry; with two images it starts at
  // 38.
  std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
  for (const IconImage& im : images) {
    b.U8(im.width == 256 ? 0 : static_cast<std::uint32_t>(im.width));
    b.U8(im.height == 256 ? 0 : static_cast<std::uint32_t>(im.height));
    // The colour-count byte is 16 for 4-bit images and 0 for 8- and 32-bit ones.
    b.U8(im.bits == 4 ? 16 : 0);
    b.U8(0);
    b.U16(1);
    b.U16(static_cast<std::uint32_t>(im.bits));
    b.U32(static_cast<std::uint32_t>(im.data.size()));
    b.U32(offset);
    offset += static_cast<std::uint32_t>(im.data.size());
  }
  for (const IconImage& im : images) b.Append(im.data.data(), im.data.size());
  b.Flush(stream);
}
