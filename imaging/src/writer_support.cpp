#include "writer_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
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
  namespace fs = std::filesystem;
  TMemoryStream encoded;
  encode(encoded);
  // Written beside the target and renamed over it once complete: a failed or stopped write leaves
  // an existing file as it was and no half-written file behind.
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  std::string pattern = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) throw EFCreateError("Cannot create file \"" + path.string() + "\". " + std::strerror(errno));
  struct stat existing {};
  mode_t mode = 0;
  if (::stat(path.c_str(), &existing) == 0) {
    mode = existing.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  ::fchmod(fd, mode);
  ::close(fd);
  const fs::path temporary(pattern);
  try {
    {
      TFileStream file(temporary, TFileMode::fmCreate);
      encoded.SetPosition(0);
      file.WriteBuffer(encoded.Memory(), encoded.Size());
    }
    std::error_code ec;
    fs::rename(temporary, path, ec);
    if (ec) throw EFCreateError("Cannot create file \"" + path.string() + "\". " + ec.message());
  } catch (...) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    throw;
  }
}
