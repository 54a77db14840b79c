#pragma once
// One open video file: its container, the first video stream and the decoding road to BGR pictures,
// turned upright as the stream or its first picture asks.
#include <cstdint>
#include <memory>
#include <string>
#include "bgr_converter.h"
#include "ffmpeg.h"
#include "frame_decoder.h"
#include "myutil.h"
#include "picture_orientation.h"

class MediaFile {
public:
  ~MediaFile();

  // Opens a local file; null with the reason in error on failure.
  static std::unique_ptr<MediaFile> Open(const char* path, const char* formatName,
                                         std::string& error);

  std::int64_t Duration() const;
  bool VideoInfo(myutil_video_info& info) const;
  bool Seek(std::int64_t timeUs, int flags, std::string& error);
  int DecodeNext(myutil_frame& frame, std::string& error);

private:
  MediaFile() = default;
  // Start of the video stream in its own time base; times we hand out count from here.
  std::int64_t StreamStart() const;
  // After a seek: whether decoding from here (from the next key frame, if asked) gives a first
  // picture at or before target (stream time base); that picture is then delivered next.
  bool FirstPictureBy(std::int64_t target, bool fromKeyFrame);
  AVStream* Video() const { return format_->streams[videoIndex_]; }
  // Whether the first video stream declares a picture beyond the limits of media_limits.h.
  bool DeclaresTooLargeAPicture() const;
  // The turn the stream's display matrix asks for or, where the stream has none, the first
  // picture's own.
  void FindOrientation();

  AVFormatContext* format_ = nullptr;  // owned
  int videoIndex_ = -1;                // -1: the file has no video stream
  FrameDecoder decoder_;
  BgrConverter converter_;
  // The turn the stream or its first picture asks for; every picture and the reported size are
  // upright.
  PictureOrientation orientation_;
  PictureTurner turner_;
  std::int64_t lastPtsUs_ = -1;
  // Why the last picture was not delivered, when it was refused (by the decoder or the conversion)
  // rather than delivered; it is the reason given at the end of the input until the next seek.
  std::string refusal_;
};
