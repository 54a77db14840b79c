/*
 * Drives libmyutil through the functions MediaLibraries binds: load the libraries, open a file,
 * query it, seek and decode. Each failure leaves its text in LastError. DecodeNextFrame copies
 * each BGR picture into a 24-bit TBitmap that is kept between calls, and records its time in
 * CurrentFramePts with FrameDecoded. Opening closes any earlier file first and clears the decoded
 * state.
 */
#include "video/av_probe.h"

#include <charconv>
#include <cstring>
#include <new>

#include "gdi/bitmap.h"
#include "gdi/exceptions.h"
#include "media_libraries.h"

namespace {

// "could not seek to position %0.3f" with the time in seconds; the point is always '.', whatever
// the user's locale, as in FFmpeg's own texts.
std::string SeekFailedText(std::int64_t timeUs) {
  // Fixed notation with 3 decimals: 1500000 microseconds gives 1.5 seconds, written "1.500".
  char number[64];
  const auto r = std::to_chars(number, number + sizeof number, double(timeUs) / 1e6,
                               std::chars_format::fixed, 3);
  std::string text = TAVProbe::SSeekFailed;
  text.replace(text.find("%0.3f"), 5, std::string(number, r.ptr));
  return text;
}

}  // namespace

TAVProbe::TAVProbe() : libraries_(std::make_unique<MediaLibraries>()) {}

TAVProbe::~TAVProbe() { CloseMediaFile(); }

bool TAVProbe::MediaLibrariesLoaded() const { return libraries_->Loaded(); }

bool TAVProbe::LoadMediaLibraries(const std::filesystem::path& folder) {
  if (libraries_->Loaded()) return true;
  std::string error;
  if (!libraries_->Load(folder, error)) {
    LastError = error;
    return false;
  }
  return true;
}

void TAVProbe::CloseMediaFile() {
  if (media_) libraries_->close(media_);
  media_ = nullptr;
}

bool TAVProbe::OpenMediaFile(const std::filesystem::path& fileName, const std::string& inputFormat) {
  CloseMediaFile();
  FrameDecoded = false;
  CurrentFramePts = -1;
  // The bitmap is kept but emptied, so a new file never shows the last file's picture.
  if (lastFrame_) lastFrame_->SetSize(0, 0);
  if (!libraries_->Loaded()) {
    LastError = SLibrariesNotLoaded;
    return false;
  }
  // Zero-filled, so LastError gets an empty text if the library writes no reason.
  char error[MYUTIL_ERROR_SIZE] = {};
  media_ = libraries_->open(fileName.c_str(), inputFormat.c_str(), error, sizeof error);
  if (!media_) {
    LastError = error;
    return false;
  }
  return true;
}

TFileStreamInfo TAVProbe::QueryFileInfo() const {
  TFileStreamInfo info;
  if (media_) info.Duration = libraries_->fileDuration(media_);
  return info;
}

TVideoStreamInfo TAVProbe::QueryVideoInfo() const {
  TVideoStreamInfo info;
  if (!media_) return info;
  myutil_video_info v;
  libraries_->videoInfo(media_, &v);
  info.Width = v.width;
  info.Height = v.height;
  info.FrameRateNum = v.rate_num;
  info.FrameRateDen = v.rate_den;
  info.StreamDuration = v.stream_duration_us;
  return info;
}

void TAVProbe::ChangeSeekFlags(int flags, bool on) {
  // Bits other than the two seek flags are dropped before they are set or cleared.
  flags &= SeekBackward | SeekAny;
  seekFlags_ = on ? (seekFlags_ | flags) : (seekFlags_ & ~flags);
}

bool TAVProbe::StreamReady(int stream) {
  if (!media_) {
    LastError = SFileNotLoaded;
    return false;
  }
  // The library serves only the first video stream, so -1 is the only index accepted.
  if (stream != -1) {
    LastError = SInvalidStream;
    return false;
  }
  return true;
}

bool TAVProbe::SeekToTime(int stream, std::int64_t timeUs) {
  if (!StreamReady(stream)) return false;
  char error[MYUTIL_ERROR_SIZE] = {};
  if (!libraries_->seek(media_, timeUs, seekFlags_, error, sizeof error)) {
    // The library's own reason is dropped; the message names the time asked for.
    LastError = SeekFailedText(timeUs);
    return false;
  }
  return true;
}

bool TAVProbe::DecodeNextFrame(int stream) {
  // Cleared first, so a failed call never leaves an earlier frame reported as current.
  FrameDecoded = false;
  CurrentFramePts = -1;
  if (!StreamReady(stream)) return false;
  myutil_frame frame{};
  char error[MYUTIL_ERROR_SIZE] = {};
  const int result = libraries_->decodeNext(media_, &frame, error, sizeof error);
  if (result == MYUTIL_END_OF_STREAM) {
    LastError = SStreamEof;
    return false;
  }
  if (result != MYUTIL_FRAME) {
    LastError = error;
    return false;
  }
  try {
    TBitmap& bitmap = LastDecodedFrame();
    if (bitmap.PixelFormat() != pf24bit) bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(frame.width, frame.height);
    // The library's rows can be further apart than width * 3, so each row is copied on its own: a
    // 100-pixel row is 300 bytes, and aligned to 64 it becomes 320 apart.
    const std::size_t rowBytes = std::size_t(frame.width) * 3;
    for (int y = 0; y < frame.height; ++y)
      std::memcpy(bitmap.ScanLine(y), frame.pixels + std::int64_t(y) * frame.stride, rowBytes);
  } catch (const Exception& e) {
    LastError = e.Message();
    return false;
  } catch (const std::bad_alloc&) {
    LastError = EOutOfMemory().Message();
    return false;
  }
  // Set only once the copy has succeeded.
  CurrentFramePts = frame.pts_us;
  FrameDecoded = true;
  return true;
}

TBitmap& TAVProbe::LastDecodedFrame() {
  if (!lastFrame_) {
    lastFrame_ = std::make_unique<TBitmap>();
    lastFrame_->SetPixelFormat(pf24bit);
  }
  return *lastFrame_;
}
