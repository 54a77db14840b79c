// The exported C functions: argument checks, and no C++ exception ever crosses into the caller.
#include <algorithm>
#include <cstring>
#include <new>

#include "media_file.h"
#include "myutil.h"

// The opaque handle the C callers hold. It keeps the MediaFile inside a plain struct, so the
// header declares myutil_media without naming a C++ type, and deleting the handle closes the file
// through the unique_ptr.
struct myutil_media {
  std::unique_ptr<MediaFile> file;
};

namespace {

// Copies at most size - 1 bytes and always ends the text with a zero: a 300-byte reason in a
// 256-byte buffer keeps its first 255 bytes. A null buffer or a zero size leaves nothing written.
void SetError(char* error, std::size_t size, const std::string& text) {
  if (!error || size == 0) return;
  const std::size_t n = std::min(text.size(), size - 1);
  std::memcpy(error, text.data(), n);
  error[n] = 0;
}

const char* const OutOfMemory = "Cannot allocate memory";
const char* const NoMedia = "file not loaded.";

}  // namespace

extern "C" {

int32_t myutil_api_version(void) { return MYUTIL_API_VERSION; }

myutil_media* myutil_open(const char* path, const char* format_name, char* error,
                          size_t error_size) {
  if (!path) {
    SetError(error, error_size, "no file name");
    return nullptr;
  }
  try {
    // FFmpeg's own messages would go to the terminal; the probe reports its failures itself.
    av_log_set_level(AV_LOG_QUIET);
    std::string why;
    auto file = MediaFile::Open(path, format_name, why);
    if (!file) {
      SetError(error, error_size, why);
      return nullptr;
    }
    // The handle is only ever made around a non-null file, which is why the query functions below
    // call media->file without checking it.
    return new myutil_media{std::move(file)};
  } catch (const std::bad_alloc&) {
    SetError(error, error_size, OutOfMemory);
    return nullptr;
  }
}

// Deleting null does nothing, so closing a null handle is harmless.
void myutil_close(myutil_media* media) { delete media; }

int64_t myutil_query_duration(const myutil_media* media) {
  return media ? media->file->Duration() : -1;
}

int32_t myutil_query_video(const myutil_media* media, myutil_video_info* info) {
  if (!info) return 0;
  // Without a media, every field is reported as -1. A null info leaves nowhere to write, so it
  // only returns 0.
  if (!media) {
    *info = {-1, -1, -1, -1, -1};
    return 0;
  }
  return media->file->VideoInfo(*info) ? 1 : 0;
}

int32_t myutil_seek(myutil_media* media, int64_t time_us, int32_t flags, char* error,
                    size_t error_size) {
  if (!media) {
    SetError(error, error_size, NoMedia);
    return 0;
  }
  try {
    std::string why;
    if (media->file->Seek(time_us, flags, why)) return 1;
    SetError(error, error_size, why);
  } catch (const std::bad_alloc&) {
    SetError(error, error_size, OutOfMemory);
  }
  return 0;
}

int32_t myutil_decode_next(myutil_media* media, myutil_frame* frame, char* error,
                           size_t error_size) {
  if (!media || !frame) {
    SetError(error, error_size, NoMedia);
    return MYUTIL_FAILED;
  }
  try {
    std::string why;
    const int result = media->file->DecodeNext(*frame, why);
    // The reason is copied only on failure; at end of stream or on a frame, the caller's buffer is
    // left as it was.
    if (result == MYUTIL_FAILED) SetError(error, error_size, why);
    return result;
  } catch (const std::bad_alloc&) {
    SetError(error, error_size, OutOfMemory);
    return MYUTIL_FAILED;
  }
}

}  // extern "C"
