// JPEG through libjpeg-turbo. The file is always 24-bit colour, whatever bit depth an earlier BMP
// or TIFF write left in the parameters; an EXIF block, when present, is the first segment after
// the start marker (and replaces the JFIF header, as EXIF files have it).
#include <cstdio>
#include <cstdlib>
#include <csetjmp>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include "imaging/still_writers.h"
#include "writer_support.h"

namespace {

struct ErrorTrap {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void OnError(j_common_ptr cinfo) {
  auto* trap = reinterpret_cast<ErrorTrap*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, trap->message);
  std::longjmp(trap->jump, 1);
}
void OnMessage(j_common_ptr, int) {}

// Only plain data lives in this frame: libjpeg leaves it by longjmp on an error.
bool Encode(ErrorTrap* trap, unsigned char** buffer, unsigned long* size, int width, int height, int quality,
            const unsigned char* exif, unsigned exifSize, unsigned char* const* rows) {
  jpeg_compress_struct cinfo;
  cinfo.err = jpeg_std_error(&trap->pub);
  trap->pub.error_exit = OnError;
  trap->pub.emit_message = OnMessage;
  if (setjmp(trap->jump)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, buffer, size);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  if (exif) cinfo.write_JFIF_header = FALSE;
  jpeg_start_compress(&cinfo, TRUE);
  if (exif) jpeg_write_marker(&cinfo, JPEG_APP0 + 1, exif, exifSize);
  while (cinfo.next_scanline < cinfo.image_height)
    jpeg_write_scanlines(&cinfo, const_cast<JSAMPARRAY>(rows + cinfo.next_scanline), cinfo.image_height - cinfo.next_scanline);
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

}  // namespace

void WriteJpeg(const TBitmap& picture, const TIOParamsVals& params, TStream& stream) {
  writer::CheckPicture(picture, JPEG_MAX_DIMENSION, "JPEG");
  if (params.JpegQuality < 1 || params.JpegQuality > 100) throw EInvalidGraphicOperation("JPEG quality must lie between 1 and 100");
  std::vector<std::uint8_t> exif;
  if (params.ExifPresent) exif = BuildExifBlock(params.ExifMake, params.ExifModel, params.ExifSoftware);

  TBitmap scratch;
  const TBitmap& rgb = writer::TrueColor(picture, scratch);
  const int w = rgb.Width(), h = rgb.Height();
  std::vector<unsigned char> pixels(static_cast<std::size_t>(w) * 3 * static_cast<std::size_t>(h));
  std::vector<unsigned char*> rows(static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y) {
    unsigned char* d = pixels.data() + static_cast<std::size_t>(y) * w * 3;
    rows[static_cast<std::size_t>(y)] = d;
    const std::uint8_t* s = rgb.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      d[3 * x] = s[3 * x + 2];
      d[3 * x + 1] = s[3 * x + 1];
      d[3 * x + 2] = s[3 * x];
    }
  }
  ErrorTrap trap{};
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  const bool ok = Encode(&trap, &buffer, &size, w, h, params.JpegQuality, exif.empty() ? nullptr : exif.data(),
                         static_cast<unsigned>(exif.size()), rows.data());
  if (!ok) {
    std::free(buffer);
    throw EInvalidGraphicOperation(std::string("JPEG error: ") + trap.message);
  }
  try {
    stream.WriteBuffer(buffer, static_cast<std::int64_t>(size));
  } catch (...) {
    std::free(buffer);
    throw;
  }
  std::free(buffer);
}
