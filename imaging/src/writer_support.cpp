#include "writer_support.h"

#include <system_error>

#include "imaging/still_writers.h"

namespace writer {

void CheckPicture(const TBitmap& picture, int maxSide, const char* format) {
  if (picture.Empty()) throw EInvalidGraphicOperation("Cannot write an empty picture");
  if (picture.Width() > maxSide || picture.Height() > maxSide)
    throw EInvalidGraphicOperation(std::string(format) + " cannot hold a picture of " + std::to_string(picture.Width()) +
                                   " x " + std::to_string(picture.Height()));
}

const TBitmap& TrueColor(const TBitmap& picture, TBitmap& scratch) {
  if (picture.PixelFormat() == pf24bit) return picture;
  scratch.Assign(&picture);
  scratch.SetPixelFormat(pf24bit);
  return scratch;
}

}  // namespace writer

int RequestedBitsPerPixel(const TIOParamsVals& params, const char* format) {
  const int b = params.BitsPerSample, s = params.SamplesPerPixel;
  if (s == 1 && (b == 1 || b == 4 || b == 8)) return b;
  if (s == 3 && b == 8) return 24;
  throw EInvalidGraphicOperation(std::string(format) + " cannot hold " + std::to_string(b) + " x " + std::to_string(s) +
                                 " bits per pixel");
}

void WriteEncodedFile(const std::filesystem::path& path, const std::function<void(TStream&)>& encode) {
  TMemoryStream encoded;
  encode(encoded);
  try {
    TFileStream file(path, TFileMode::fmCreate);
    encoded.SetPosition(0);
    file.WriteBuffer(encoded.Memory(), encoded.Size());
  } catch (const EFCreateError&) {
    throw;
  } catch (...) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    throw;
  }
}
