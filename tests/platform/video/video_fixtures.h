#pragma once
// Videos made by ffmpeg during the run, and the outside tools that judge what the probe reads.
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

namespace video_test {

// The LibAV folder the build fills beside the programs.
std::filesystem::path LibAVFolder();
// The video tests' folder under the test scratch area, which all their programs share.
std::filesystem::path ScratchFolder();

// Runs a shell command; its standard output, and its exit status in status.
std::string RunCommand(const std::string& command, int& status);
// Quotes a path for the shell.
std::string Quoted(const std::filesystem::path& path);

// A clip ffmpeg makes from its built-in sources: `ffmpeg -v error -y <inputs> <outputArgs> <file>`.
// Made once per set of arguments and kept in the scratch area; a failing ffmpeg fails the test.
std::filesystem::path MakeClip(const std::string& stem, const std::string& extension,
                               const std::string& ffmpegArguments);
// One of several clips cut from one source by MakeClips.
struct ClipCut {
  std::string stem;
  std::string extension;
  std::string filters;  // from the source's pictures to the clip's
  std::string encode;   // ffmpeg output arguments
};
// The clips of a lavfi source, each as `MakeClip(stem, extension, "-f lavfi -i <source> -vf
// <filters> <encode> -threads 1")` would make it. Those missing are made by one ffmpeg, whose
// encoders run on one thread each, in the makers' turn: a program that comes while another is
// making them waits for it and finds them made. A failing ffmpeg fails the test.
std::vector<std::filesystem::path> MakeClips(const std::string& source, const std::vector<ClipCut>& cuts);
// The first picture of each clip as `ffmpeg -i <clip> -frames:v 1 <FfmpegBgrOutput>` gives it, in a
// file of its own beside the clip. Made once per clip and ffmpeg version, in the makers' turn as
// MakeClips makes its clips, by single-threaded ffmpeg runs of twenty clips each. A failing ffmpeg
// fails the test.
std::vector<std::filesystem::path> FfmpegFirstPictures(const std::vector<std::filesystem::path>& clips);

// Held while a program makes files the programs side by side share in the scratch area, each
// written as `part-<pid>-<name>` and moved into place whole. The system lets go of the lock
// however the program ends, so a crashed maker never leaves the others waiting; the parts a
// program that is gone left behind (no process runs under their pid any more) are removed as the
// turn is taken.
class MakersTurn {
public:
  MakersTurn();
  ~MakersTurn();
  MakersTurn(const MakersTurn&) = delete;
  MakersTurn& operator=(const MakersTurn&) = delete;

private:
  int fd = -1;
};
// A clip of the interop tables: testsrc2 with the given options, encoded with the given arguments.
struct Clip {
  const char* name;
  const char* extension;
  const char* source;  // testsrc2 options
  const char* encode;  // ffmpeg output arguments
  // ffmpeg's own seek in MPEG program and transport streams lands on the key frame after the time,
  // so there the reference picture comes from decoding the clip from its start.
  bool referenceFromStart = false;
};
// The containers and codecs users meet, short and small so that a table is made in seconds: the
// ones both the probe's and the main window's interop tests run, then the test's own.
std::vector<Clip> CommonClipsAnd(std::initializer_list<Clip> own);
// MakeClip of the clip.
std::filesystem::path MakeClip(const Clip& clip);
// "h264_mp4": the clip's name in a parameterised test's name.
std::string ClipTestName(const Clip& clip);
inline void PrintTo(const Clip& clip, std::ostream* out) { *out << clip.name << '.' << clip.extension; }

// A file of the given bytes in the scratch area.
std::filesystem::path MakeFile(const std::string& name, const std::string& bytes);

// The JPEG picture with an EXIF block (an APP1 segment right after the start of the picture) whose
// one tag is the orientation given (1 to 8, as the EXIF standard numbers them), as a camera writes
// a photo taken on its side.
std::string WithExifOrientation(const std::string& jpeg, int orientation);

// One ffprobe value of the first video stream ("stream=width") or of the format ("format=duration").
std::string ProbeValue(const std::filesystem::path& clip, const std::string& entry,
                       bool countFrames = false);
// Presentation times in µs from the video stream's start, of every frame ffprobe decodes; -1 for a
// frame it gives no time.
std::vector<std::int64_t> ProbeFrameTimes(const std::filesystem::path& clip);
// ffmpeg's output arguments for raw blue-green-red pictures converted as the probe converts them:
// bicubic, exact rounding, chroma at full resolution.
extern const char* const FfmpegBgrOutput;

// The picture `ffmpeg -ss <seconds> -i clip -frames:v 1 <FfmpegBgrOutput>` extracts; with fromStart
// the -ss follows the input, so ffmpeg decodes from the start instead of seeking.
std::string FfmpegFrameAt(const std::filesystem::path& clip, const std::string& seconds,
                          bool fromStart = false);

// Seconds as "1.500000" (ffprobe's notation) to µs.
std::int64_t SecondsToMicros(const std::string& text);

}  // namespace video_test
