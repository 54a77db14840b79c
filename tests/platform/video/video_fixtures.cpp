#include "video_fixtures.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

namespace video_test {

const char* const FfmpegBgrOutput =
    "-vf scale=flags=bicubic+accurate_rnd+full_chroma_int+full_chroma_inp,format=bgr24 -f rawvideo";

std::filesystem::path LibAVFolder() { return std::filesystem::path(TARNIVO_PROGRAM_DIR) / "LibAV"; }

std::filesystem::path ScratchFolder() {
  const auto dir = std::filesystem::path(TARNIVO_TEST_TMP) / "video";
  std::filesystem::create_directories(dir);
  return dir;
}

std::string Quoted(const std::filesystem::path& path) {
  std::string out = "'";
  for (char c : path.string()) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string RunCommand(const std::string& command, int& status) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    status = -1;
    return out;
  }
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  status = pclose(pipe);
  return out;
}

namespace {

// The arguments are part of the name, so a changed recipe never meets an old file.
std::filesystem::path ClipFile(const std::string& stem, const std::string& extension,
                               const std::string& ffmpegArguments) {
  std::ostringstream name;
  name << stem << '-' << std::hex << std::hash<std::string>{}(ffmpegArguments) << '.' << extension;
  return ScratchFolder() / name.str();
}

// Test programs run side by side: each writes a file of its own and moves it into place whole.
std::filesystem::path PartFile(const std::filesystem::path& file) {
  return file.parent_path() / ("part-" + std::to_string(getpid()) + "-" + file.filename().string());
}

// The part files of programs that are gone: one killed while its ffmpeg wrote them neither moved
// them into place nor removed them. A pid that runs a process not ours to signal (EPERM) may still
// be making its parts; only a pid that runs no process at all (ESRCH) marks them as left over.
void RemovePartsOfProgramsGone() {
  std::vector<std::filesystem::path> gone;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(ScratchFolder(), error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("part-", 0) != 0) continue;
    const std::size_t end = name.find('-', 5);
    const std::string digits = name.substr(5, end == std::string::npos ? 0 : end - 5);
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
      continue;
    const pid_t pid = pid_t(std::stol(digits));
    if (pid <= 0 || pid == getpid()) continue;
    if (::kill(pid, 0) != 0 && errno == ESRCH) gone.push_back(entry.path());
  }
  for (const auto& file : gone) std::filesystem::remove(file, error);
}

// Those of files that are missing are made by make(todo), which writes PartFile(files[k]) for every
// k of todo and answers whether it succeeded, having reported its failure. They are made in the
// makers' turn, so a program that comes while another is making them waits for it and finds them
// made.
void MakeMissing(const std::vector<std::filesystem::path>& files,
                 const std::function<bool(const std::vector<std::size_t>&)>& make) {
  const auto missing = [&] {
    std::vector<std::size_t> out;
    for (std::size_t k = 0; k < files.size(); ++k)
      if (!std::filesystem::exists(files[k])) out.push_back(k);
    return out;
  };
  if (missing().empty()) return;
  const MakersTurn turn;
  const std::vector<std::size_t> todo = missing();
  if (todo.empty()) return;
  const bool made = make(todo);
  for (const std::size_t k : todo) {
    std::error_code error;
    if (made) {
      std::filesystem::rename(PartFile(files[k]), files[k], error);
      EXPECT_FALSE(error) << "ffmpeg left no " << files[k] << ": " << error.message();
    } else {
      std::filesystem::remove(PartFile(files[k]), error);
    }
  }
}

// What ffmpeg gives depends on its build and libraries, which its version text names.
const std::string& FfmpegVersion() {
  static const std::string version = [] {
    int status = 0;
    const std::string out = RunCommand("ffmpeg -version", status);
    EXPECT_EQ(status, 0) << "ffmpeg does not tell its version";
    return out;
  }();
  return version;
}

}  // namespace

MakersTurn::MakersTurn() {
  const auto lock = ScratchFolder() / "clip-makers.lock";
  fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  EXPECT_GE(fd, 0) << "cannot open " << lock << ": " << std::strerror(errno);
  while (fd >= 0 && ::flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) {
      ADD_FAILURE() << "cannot lock " << lock << ": " << std::strerror(errno);
      ::close(fd);
      fd = -1;
      return;
    }
  }
  if (fd >= 0) RemovePartsOfProgramsGone();
}

MakersTurn::~MakersTurn() {
  if (fd >= 0) ::close(fd);
}

std::filesystem::path MakeClip(const std::string& stem, const std::string& extension,
                               const std::string& ffmpegArguments) {
  const auto file = ClipFile(stem, extension, ffmpegArguments);
  if (std::filesystem::exists(file)) return file;
  const auto part = PartFile(file);
  int status = 0;
  const std::string log = RunCommand(
      "ffmpeg -nostdin -v error -y " + ffmpegArguments + " " + Quoted(part) + " 2>&1", status);
  EXPECT_EQ(status, 0) << "ffmpeg could not make " << file << ": " << log;
  if (status == 0) std::filesystem::rename(part, file);
  return file;
}

std::vector<std::filesystem::path> MakeClips(const std::string& source, const std::vector<ClipCut>& cuts) {
  // Threads gain nothing on clips this small, and a hundred encoders and a filter graph with a
  // thread per core each would crowd a loaded machine.
  const std::string oneThread = " -threads 1";
  std::vector<std::filesystem::path> files;
  for (const ClipCut& cut : cuts)
    files.push_back(ClipFile(cut.stem, cut.extension,
                             "-f lavfi -i " + source + " -vf " + cut.filters + " " + cut.encode + oneThread));
  MakeMissing(files, [&](const std::vector<std::size_t>& todo) {
    // An ffmpeg start costs more than encoding a few of these clips: one run splits the source into
    // a branch per clip and writes every clip.
    std::string graph = "[0:v]split=" + std::to_string(todo.size());
    for (std::size_t i = 0; i < todo.size(); ++i) graph += "[s" + std::to_string(i) + "]";
    std::string outputs;
    for (std::size_t i = 0; i < todo.size(); ++i) {
      const ClipCut& cut = cuts[todo[i]];
      const std::string n = std::to_string(i);
      graph += ";[s" + n + "]" + cut.filters + "[o" + n + "]";
      outputs += " -map '[o" + n + "]' " + cut.encode + oneThread + " " + Quoted(PartFile(files[todo[i]]));
    }
    int status = 0;
    const std::string log = RunCommand("ffmpeg -nostdin -v error -y -f lavfi -i " + source +
                                           " -filter_complex_threads 1 -filter_complex " + Quoted(graph) +
                                           outputs + " 2>&1",
                                       status);
    EXPECT_EQ(status, 0) << "ffmpeg could not make " << todo.size() << " clips of " << source << ": " << log;
    return status == 0;
  });
  return files;
}

std::vector<std::filesystem::path> FfmpegFirstPictures(const std::vector<std::filesystem::path>& clips) {
  std::ostringstream key;
  key << std::hex << std::hash<std::string>{}(std::string(FfmpegBgrOutput) + '\n' + FfmpegVersion());
  std::vector<std::filesystem::path> files;
  for (const auto& clip : clips)
    files.push_back(clip.parent_path() / (clip.filename().string() + "-first-" + key.str() + ".bgr"));
  MakeMissing(files, [&](const std::vector<std::size_t>& todo) {
    // A batch of clips to an ffmpeg: an ffmpeg start costs more than decoding a few of these
    // pictures, and a decoder for every clip at once is more than a loaded machine should have to
    // hold. Threads gain nothing on pictures this small.
    constexpr std::size_t Batch = 20;
    for (std::size_t first = 0; first < todo.size(); first += Batch) {
      std::string inputs, outputs;
      for (std::size_t i = first; i < std::min(first + Batch, todo.size()); ++i) {
        inputs += " -threads 1 -i " + Quoted(clips[todo[i]]);
        outputs += " -map " + std::to_string(i - first) + ":v:0 -frames:v 1 " + FfmpegBgrOutput + " " +
                   Quoted(PartFile(files[todo[i]]));
      }
      int status = 0;
      const std::string log =
          RunCommand("ffmpeg -nostdin -v error -y -filter_threads 1" + inputs + outputs + " 2>&1", status);
      EXPECT_EQ(status, 0) << "ffmpeg could not extract the first pictures: " << log;
      if (status != 0) return false;
    }
    return true;
  });
  return files;
}

std::filesystem::path MakeFile(const std::string& name, const std::string& bytes) {
  const auto file = ScratchFolder() / name;
  std::ofstream(file, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
  return file;
}

std::string WithExifOrientation(const std::string& jpeg, int orientation) {
  EXPECT_EQ(jpeg.substr(0, 2), "\xFF\xD8") << "not a JPEG picture";
  auto big16 = [](int v) { return std::string{char(v >> 8), char(v & 0xFF)}; };
  // A big-endian TIFF header, then one directory of one entry: tag 0x0112 (orientation), type 3
  // (16-bit), count 1, the value in the first two of its four bytes; no further directory.
  const std::string tiff = std::string("MM\0*\0\0\0\x08", 8) + big16(1) + big16(0x0112) + big16(3) +
                           std::string("\0\0\0\x01", 4) + big16(orientation) + std::string(2, '\0') +
                           std::string(4, '\0');
  const std::string body = std::string("Exif\0\0", 6) + tiff;
  return jpeg.substr(0, 2) + "\xFF\xE1" + big16(int(body.size()) + 2) + body + jpeg.substr(2);
}

std::string ProbeValue(const std::filesystem::path& clip, const std::string& entry,
                       bool countFrames) {
  int status = 0;
  std::string out = RunCommand(std::string("ffprobe -v error ") + (countFrames ? "-count_frames " : "") +
                                   "-select_streams v:0 -show_entries " + entry +
                                   " -of default=noprint_wrappers=1:nokey=1 " + Quoted(clip),
                               status);
  EXPECT_EQ(status, 0) << "ffprobe failed on " << clip;
  // A stream inside a program (MPEG-TS) is listed twice; the first line is the value.
  return out.substr(0, out.find('\n'));
}

std::int64_t SecondsToMicros(const std::string& text) {
  return std::llround(std::stod(text) * 1e6);
}

std::vector<std::int64_t> ProbeFrameTimes(const std::filesystem::path& clip) {
  const std::int64_t start = SecondsToMicros(ProbeValue(clip, "stream=start_time"));
  int status = 0;
  const std::string out = RunCommand("ffprobe -v error -select_streams v:0 -show_entries "
                                     "frame=best_effort_timestamp_time -of csv=p=0 " + Quoted(clip),
                                     status);
  EXPECT_EQ(status, 0);
  std::vector<std::int64_t> times;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty()) continue;
    const std::string time = line.substr(0, line.find(','));
    times.push_back(time == "N/A" ? -1 : SecondsToMicros(time) - start);
  }
  return times;
}

std::string FfmpegFrameAt(const std::filesystem::path& clip, const std::string& seconds,
                          bool fromStart) {
  const std::string input = fromStart ? "-i " + Quoted(clip) + " -ss " + seconds
                                      : "-ss " + seconds + " -i " + Quoted(clip);
  int status = 0;
  std::string out = RunCommand("ffmpeg -nostdin -v error " + input + " -frames:v 1 " + FfmpegBgrOutput + " -",
                               status);
  EXPECT_EQ(status, 0) << "ffmpeg could not extract a frame of " << clip;
  return out;
}


std::vector<Clip> CommonClipsAnd(std::initializer_list<Clip> own) {
  std::vector<Clip> clips = {
      {"h264", "mp4", "size=160x120:rate=25:duration=2", "-c:v libx264 -g 12 -pix_fmt yuv420p"},
      {"vp9", "mkv", "size=160x120:rate=25:duration=2", "-c:v libvpx-vp9 -deadline realtime -cpu-used 8 -g 12"},
      {"mpeg4", "avi", "size=160x120:rate=25:duration=2", "-c:v mpeg4 -g 12"},
      {"mjpeg", "mov", "size=160x120:rate=25:duration=2", "-c:v mjpeg"},
      {"flv1", "flv", "size=160x120:rate=25:duration=2", "-c:v flv -g 12"},
      {"mpeg2ps", "mpg", "size=160x120:rate=25:duration=2", "-c:v mpeg2video -g 12 -f vob", true},
      {"h264ts", "ts", "size=160x120:rate=25:duration=2", "-c:v libx264 -g 12 -pix_fmt yuv420p", true},
      {"wmv2", "wmv", "size=160x120:rate=25:duration=2", "-c:v wmv2 -g 12"},
      {"h263", "3gp", "size=176x144:rate=25:duration=2", "-c:v h263 -g 12"},
      {"theora", "ogv", "size=160x120:rate=25:duration=2", "-c:v libtheora -g 12"},
  };
  clips.insert(clips.end(), own);
  return clips;
}

std::filesystem::path MakeClip(const Clip& clip) {
  return MakeClip(clip.name, clip.extension, std::string("-f lavfi -i testsrc2=") + clip.source + " " + clip.encode);
}

std::string ClipTestName(const Clip& clip) { return std::string(clip.name) + "_" + clip.extension; }

}  // namespace video_test
