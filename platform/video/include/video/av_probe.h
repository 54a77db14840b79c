#pragma once
// The video probe: opens a video through the FFmpeg libraries of a "LibAV" folder, reports its file
// and video stream information, seeks by time and decodes pictures into a 24-bit blue-green-red
// bitmap of the video's own size. Times are microseconds; -1 stands for a value the file does not
// report. The libraries are loaded at run time, so a program using the probe starts without them.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

class TBitmap;
class MediaLibraries;
struct myutil_media;

struct TFileStreamInfo {
  std::int64_t Duration = -1;  // µs
};

struct TVideoStreamInfo {
  int Width = -1, Height = -1;          // pixels
  int FrameRateNum = -1, FrameRateDen = -1;
  std::int64_t StreamDuration = -1;     // µs
};

class TAVProbe {
public:
  // Bits of the seek flags.
  static constexpr int SeekBackward = 1;  // to the key frame at or before the time
  static constexpr int SeekAny = 4;       // to any frame

  // Fixed failure texts; everything else comes from the loader or from FFmpeg.
  static constexpr const char* SStreamEof = "stream eof reached.";
  static constexpr const char* SFileNotLoaded = "file not loaded.";
  static constexpr const char* SSeekFailed = "could not seek to position %0.3f";
  static constexpr const char* SLibrariesNotLoaded = "media libraries not loaded.";
  static constexpr const char* SInvalidStream = "invalid stream index.";

  TAVProbe();
  ~TAVProbe();
  TAVProbe(const TAVProbe&) = delete;
  TAVProbe& operator=(const TAVProbe&) = delete;

  // True once FFmpeg's libavutil, libswresample, libswscale, libavcodec, libavformat and our
  // libmyutil are loaded and bound.
  bool MediaLibrariesLoaded() const;
  // Loads them from folder; false with the reason in LastError. Once loaded they stay loaded, and
  // a further call returns true at once.
  bool LoadMediaLibraries(const std::filesystem::path& folder);

  // Closes the open file, if any, then opens fileName (a local file; inputFormat empty lets FFmpeg
  // recognise it) and reads its stream information. False with the reason in LastError.
  bool OpenMediaFile(const std::filesystem::path& fileName, const std::string& inputFormat = {});

  TFileStreamInfo QueryFileInfo() const;
  // The first video stream's values; all -1 without a file or a video stream.
  TVideoStreamInfo QueryVideoInfo() const;

  // Sets (on) or clears the given bits of the seek flags; bits other than SeekBackward and SeekAny
  // are ignored.
  void ChangeSeekFlags(int flags, bool on);
  int SeekFlags() const { return seekFlags_; }

  // stream -1: the first video stream. Flushes the decoder and seeks to timeUs (from the stream's
  // start) with the current flags. False with the reason in LastError.
  bool SeekToTime(int stream, std::int64_t timeUs);

  // Decodes the next picture into LastDecodedFrame and returns FrameDecoded. Delivers nothing at
  // the end of the stream or on a failure, with the reason in LastError.
  bool DecodeNextFrame(int stream);

  // The last picture delivered (24 bits, owned by the probe, made on first use). It keeps its
  // picture when a decode delivers nothing and is emptied when a file is opened.
  TBitmap& LastDecodedFrame();

  bool FrameDecoded = false;         // the last decode call delivered a picture
  std::int64_t CurrentFramePts = 0;  // µs from the stream's start; -1 after an empty decode or open
  std::string LastError;

private:
  void CloseMediaFile();
  // A file is open and the stream is the video's (-1); else false with LastError set.
  bool StreamReady(int stream);

  std::unique_ptr<MediaLibraries> libraries_;  // owned
  myutil_media* media_ = nullptr;               // owned; closed through libraries_
  std::unique_ptr<TBitmap> lastFrame_;          // owned
  int seekFlags_ = SeekAny;
};
