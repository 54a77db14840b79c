/*
 * Holds the checks every writer runs before encoding: a picture that is not empty and within the
 * format's size, and a pixel depth the format can take. It also makes a 24-bit view of a picture
 * when needed. WriteEncodedFile runs an encoder into memory first and only then hands the bytes to
 * ReplaceFile.
 */
#include "writer_support.h"

#include "gdi/file_replace.h"
#include "imaging/still_writers.h"

namespace writer {

void CheckPicture(const TBitmap& picture, int maxSide, const char* format) {
  CheckPicture(picture, maxSide, maxSide, format);
}

void CheckPicture(const TBitmap& picture, int maxWidth, int maxHeight, const char* format) {
  // An empty picture is reported before its size is looked at.
  if (picture.Empty()) throw EInvalidGraphicOperation("Cannot write an empty picture");
  if (picture.Width() > maxWidth || picture.Height() > maxHeight)
    throw EInvalidGraphicOperation(std::string(format) + " cannot hold a picture of " + std::to_string(picture.Width()) +
                                   " x " + std::to_string(picture.Height()));
}

const TBitmap& TrueColor(const TBitmap& picture, TBitmap& scratch) {
  // A picture that is already 24-bit is returned as it is and scratch stays untouched; otherwise
  // the result lives in scratch, which must outlive its use.
  if (picture.PixelFormat() == pf24bit) return picture;
  scratch.Assign(&picture);
  scratch.SetPixelFormat(pf24bit);
  return scratch;
}

}  // namespace writer

int RequestedBitsPerPixel(const TIOParamsVals& params, const char* format) {
  const int b = params.BitsPerSample, s = params.SamplesPerPixel;
  // One sample of 1, 4 or 8 bits gives that depth, and three 8-bit samples give 24. Anything else,
  // such as 16 x 1, throws.
  if (s == 1 && (b == 1 || b == 4 || b == 8)) return b;
  if (s == 3 && b == 8) return 24;
  throw EInvalidGraphicOperation(std::string(format) + " cannot hold " + std::to_string(b) + " x " + std::to_string(s) +
                                 " bits per pixel");
}

void WriteEncodedFile(const std::filesystem::path& path, const std::function<void(TStream&)>& encode) {
  TMemoryStream encoded;
  // The whole encoding finishes in memory before the file is touched, so an encoder that throws
  // never reaches the file.
  encode(encoded);
  ReplaceFile(path, [&encoded](TStream& file) { file.WriteBuffer(encoded.Memory(), encoded.Size()); });
}
