// The probe against ffprobe and ffmpeg on the containers and codecs users meet: the same duration,
// size and rate, every frame at the same time, and the same pixels after a seek.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <tuple>

#include "gdi/bitmap.h"
#include "video/av_probe.h"
#include "video_fixtures.h"

using namespace video_test;

namespace {

// The probe's own clips after the common ones.
const std::vector<Clip> Clips = CommonClipsAnd({
    {"vp8", "webm", "size=160x120:rate=25:duration=2", "-c:v libvpx -deadline realtime -cpu-used 8 -g 12"},
    // Pictures in RGB and with a palette, which take the conversion's other road.
    {"png", "mov", "size=160x120:rate=25:duration=2", "-c:v png"},
    {"pal8", "nut", "size=160x120:rate=25:duration=2", "-vf format=pal8 -c:v rawvideo"},
    {"ntsc", "mp4", "size=160x120:rate=30000/1001:duration=1.5", "-c:v libx264 -g 12"},
    {"film", "mkv", "size=160x120:rate=24000/1001:duration=1.5", "-c:v libx264 -g 12"},
    // Frames 1/25 s apart for the first second, then 1/10 s apart.
    {"vfr", "mkv", "size=160x120:rate=25:duration=2",
     "-vf \"setpts='if(lt(N,25),N/25,1+(N-25)/10)/TB'\" -fps_mode passthrough -c:v libx264 -g 12"},
    {"offset", "mp4", "size=160x120:rate=25:duration=2", "-c:v libx264 -g 12 -output_ts_offset 3.5"},
});

class ProbeInterop : public ::testing::TestWithParam<Clip> {
protected:
  void SetUp() override {
    const Clip& c = GetParam();
    clip = MakeClip(c);
    ASSERT_TRUE(probe.LoadMediaLibraries(LibAVFolder())) << probe.LastError;
    ASSERT_TRUE(probe.OpenMediaFile(clip)) << probe.LastError;
  }
  std::filesystem::path clip;
  TAVProbe probe;
};

TEST_P(ProbeInterop, InformationAgreesWithFfprobe) {
  EXPECT_EQ(probe.QueryFileInfo().Duration, SecondsToMicros(ProbeValue(clip, "format=duration")));
  const TVideoStreamInfo v = probe.QueryVideoInfo();
  EXPECT_EQ(std::to_string(v.Width), ProbeValue(clip, "stream=width"));
  EXPECT_EQ(std::to_string(v.Height), ProbeValue(clip, "stream=height"));
  EXPECT_EQ(std::to_string(v.FrameRateNum) + "/" + std::to_string(v.FrameRateDen),
            ProbeValue(clip, "stream=r_frame_rate"));
  const std::string streamDuration = ProbeValue(clip, "stream=duration");
  EXPECT_EQ(v.StreamDuration, streamDuration == "N/A" ? -1 : SecondsToMicros(streamDuration));
}

TEST_P(ProbeInterop, DeliversEveryFrameAtFfprobesTimes) {
  const std::vector<std::int64_t> expected = ProbeFrameTimes(clip);
  ASSERT_EQ(std::to_string(expected.size()), ProbeValue(clip, "stream=nb_read_frames", true));
  std::vector<std::int64_t> got;
  while (probe.DecodeNextFrame(-1)) {
    got.push_back(probe.CurrentFramePts);
    ASSERT_LE(got.size(), expected.size() + 10) << "decoding does not end";
  }
  EXPECT_EQ(probe.LastError, "stream eof reached.");
  EXPECT_EQ(probe.CurrentFramePts, -1);
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i)
    EXPECT_NEAR(got[i], expected[i], 1) << "frame " << i;  // ffprobe prints whole microseconds
}

TEST_P(ProbeInterop, SeekThenDecodeMatchesFfmpegPixelForPixel) {
  const TVideoStreamInfo v = probe.QueryVideoInfo();
  for (const char* seconds : {"0.3", "1.23"}) {
    SCOPED_TRACE(seconds);
    const std::int64_t target = SecondsToMicros(seconds);
    probe.ChangeSeekFlags(TAVProbe::SeekAny, false);
    probe.ChangeSeekFlags(TAVProbe::SeekBackward, true);
    ASSERT_TRUE(probe.SeekToTime(-1, target)) << probe.LastError;
    ASSERT_TRUE(probe.DecodeNextFrame(-1)) << probe.LastError;
    // Backward: decoding starts at the key frame at or before the target.
    EXPECT_LE(probe.CurrentFramePts, target);
    while (probe.CurrentFramePts < target) ASSERT_TRUE(probe.DecodeNextFrame(-1)) << probe.LastError;

    const std::string reference = FfmpegFrameAt(clip, seconds, GetParam().referenceFromStart);
    TBitmap& frame = probe.LastDecodedFrame();
    ASSERT_EQ(frame.PixelFormat(), pf24bit);
    ASSERT_EQ(frame.Width(), v.Width);
    ASSERT_EQ(frame.Height(), v.Height);
    const std::size_t row = std::size_t(v.Width) * 3;
    ASSERT_EQ(reference.size(), row * std::size_t(v.Height));
    int differingRows = 0;
    for (int y = 0; y < v.Height; ++y)
      differingRows += std::memcmp(frame.ScanLine(y), reference.data() + row * std::size_t(y), row) != 0;
    EXPECT_EQ(differingRows, 0) << "frame at " << probe.CurrentFramePts << " µs";
  }
}

// How a failing case names its clip.
std::string ClipName(const ::testing::TestParamInfo<Clip>& info) { return ClipTestName(info.param); }

INSTANTIATE_TEST_SUITE_P(Containers, ProbeInterop, ::testing::ValuesIn(Clips), ClipName);

// MPEG program and transport streams carry no index: a seek searches the byte stream by time
// stamps, which can land after the key frame the time needs. Four seconds, so the search has room
// to go wrong; the transport streams start at FFmpeg's usual 1.4 s offset.
const Clip SearchedClips[] = {
    {"h264ts_onekey", "ts", "size=160x120:rate=25:duration=4", "-c:v libx264 -g 1000 -sc_threshold 0 -pix_fmt yuv420p"},
    {"h264ts_onekey_nob", "ts", "size=160x120:rate=25:duration=4", "-c:v libx264 -g 1000 -sc_threshold 0 -bf 0 -pix_fmt yuv420p"},
    {"h264ts_gop12", "ts", "size=160x120:rate=25:duration=4", "-c:v libx264 -g 12 -pix_fmt yuv420p"},
    {"h264ts_gop12_nob", "ts", "size=160x120:rate=25:duration=4", "-c:v libx264 -g 12 -bf 0 -pix_fmt yuv420p"},
    {"mpeg1ps", "mpg", "size=160x120:rate=25:duration=4", "-c:v mpeg1video -g 12 -f mpeg"},
    {"mpeg2ps", "mpg", "size=160x120:rate=25:duration=4", "-c:v mpeg2video -g 12 -f vob"},
    // Open groups: the B-frames before each later I-frame need the group before it.
    {"mpeg2ps_b", "mpg", "size=160x120:rate=25:duration=4", "-c:v mpeg2video -g 12 -bf 2 -f vob"},
};

class SearchedSeek : public ProbeInterop {};

// Seeks backward to target and decodes up to it; the frame reached must be the one `ffmpeg -i clip
// -ss T` gives, which decodes the clip from its start. firstByTarget: the first picture after the
// seek lies at or before the target (where the clip has a picture that early).
void ExpectSeekMatchesFfmpeg(TAVProbe& probe, const std::filesystem::path& clip, std::int64_t target,
                             bool firstByTarget = true) {
  SCOPED_TRACE("seek to " + std::to_string(target) + " µs");
  const TVideoStreamInfo v = probe.QueryVideoInfo();
  const std::size_t row = std::size_t(v.Width) * 3;
  probe.ChangeSeekFlags(TAVProbe::SeekAny, false);
  probe.ChangeSeekFlags(TAVProbe::SeekBackward, true);
  ASSERT_TRUE(probe.SeekToTime(-1, target)) << probe.LastError;
  ASSERT_TRUE(probe.DecodeNextFrame(-1)) << probe.LastError;
  if (firstByTarget) {
    EXPECT_LE(probe.CurrentFramePts, target);
  }
  while (probe.CurrentFramePts < target) ASSERT_TRUE(probe.DecodeNextFrame(-1)) << probe.LastError;

  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.6f", double(target) / 1e6);
  const std::string reference = FfmpegFrameAt(clip, seconds, true);
  ASSERT_EQ(reference.size(), row * std::size_t(v.Height));
  TBitmap& frame = probe.LastDecodedFrame();
  ASSERT_EQ(frame.Width(), v.Width);
  ASSERT_EQ(frame.Height(), v.Height);
  int differingRows = 0;
  for (int y = 0; y < v.Height; ++y)
    differingRows += std::memcmp(frame.ScanLine(y), reference.data() + row * std::size_t(y), row) != 0;
  EXPECT_EQ(differingRows, 0) << "frame at " << probe.CurrentFramePts << " µs";
}

// At the start, a quarter, the middle, 90 % and the last frame.
TEST_P(SearchedSeek, BackwardSeekThenDecodeToTheTimeMatchesFfmpegFromTheStart) {
  const std::vector<std::int64_t> times = ProbeFrameTimes(clip);
  const std::int64_t lastTime = *std::max_element(times.begin(), times.end());
  ASSERT_GT(lastTime, 0);
  const std::int64_t duration = probe.QueryFileInfo().Duration;
  ASSERT_GT(duration, 0);
  for (const std::int64_t target : {std::int64_t(0), duration / 4, duration / 2, duration * 9 / 10, lastTime})
    ExpectSeekMatchesFfmpeg(probe, clip, target);
}

// A transport stream cut out of a longer one starts in the middle of a group: no key frame lies
// at or before its start, so a seek there reads from the start and gives the first picture the
// decoder can make, as ffmpeg does.
TEST(SearchedSeekCut, ATransportStreamStartingInsideAGroupSeeksLikeFfmpeg) {
  const auto whole = MakeClip("h264ts_gop12_nob", "ts",
                              "-f lavfi -i testsrc2=size=160x120:rate=25:duration=4 -c:v libx264 -g 12 -bf 0 -pix_fmt yuv420p");
  std::ifstream in(whole, std::ios::binary);
  const std::string bytes(std::istreambuf_iterator<char>(in), {});
  const std::size_t from = bytes.size() * 3 / 10 / 188 * 188;  // on a transport packet
  const auto clip = MakeFile("h264ts_cut.ts", bytes.substr(from));
  TAVProbe probe;
  ASSERT_TRUE(probe.LoadMediaLibraries(LibAVFolder())) << probe.LastError;
  ASSERT_TRUE(probe.OpenMediaFile(clip)) << probe.LastError;
  const std::vector<std::int64_t> times = ProbeFrameTimes(clip);
  ASSERT_FALSE(times.empty());
  ASSERT_GT(times.front(), 0) << "the cut should fall inside a group";
  ExpectSeekMatchesFfmpeg(probe, clip, 0, false);
  ExpectSeekMatchesFfmpeg(probe, clip, times.front(), true);
  ExpectSeekMatchesFfmpeg(probe, clip, times[times.size() / 2], true);
}

INSTANTIATE_TEST_SUITE_P(ProgramAndTransportStreams, SearchedSeek, ::testing::ValuesIn(SearchedClips), ClipName);


// Narrow and odd picture sizes, where the conversion's vector loops store past a row's last pixel,
// in both of its roads (4:2:0 and 4:4:4). scripts/test.d/valgrind_video runs the decoding of them
// under memcheck, which sees any store beyond the probe's buffer.
struct SizedClip {
  std::string name;
  int width, height;
  std::filesystem::path file;
};

std::vector<SizedClip> SizedClips() {
  std::vector<int> widths;
  for (int w = 1; w <= 16; ++w) widths.push_back(w);
  for (int w : {360, 636, 642, 1366}) widths.push_back(w);
  std::vector<SizedClip> clips;
  std::vector<ClipCut> cuts;
  for (const std::string codec : {"h264", "ffv1"}) {
    for (const int height : {1, 2, 17}) {
      for (const int width : widths) {
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        // x264 takes 4:2:0 at even sizes only.
        const bool even = width % 2 == 0 && height % 2 == 0;
        const std::string encode = codec == "h264" ? std::string("-c:v libx264 -pix_fmt ") + (even ? "yuv420p" : "yuv444p")
                                                   : "-c:v ffv1 -pix_fmt yuv420p";
        const std::string crop = std::to_string(width) + ":" + std::to_string(height);
        clips.push_back({codec + " " + size, width, height, {}});
        cuts.push_back({codec + "-" + size, "mkv", "format=rgb24,crop=" + crop + ":0:0", "-frames:v 2 " + encode});
      }
    }
  }
  const std::vector<std::filesystem::path> files = MakeClips("testsrc2=size=1376x64:rate=25", cuts);
  for (std::size_t k = 0; k < clips.size(); ++k) clips[k].file = files[k];
  return clips;
}

TEST(PictureSizes, EveryWidthAndHeightDecodesToTheEnd) {
  TAVProbe probe;
  ASSERT_TRUE(probe.LoadMediaLibraries(LibAVFolder())) << probe.LastError;
  for (const SizedClip& clip : SizedClips()) {
    SCOPED_TRACE(clip.name);
    ASSERT_TRUE(probe.OpenMediaFile(clip.file)) << probe.LastError;
    for (int k = 0; k < 2; ++k) {
      ASSERT_TRUE(probe.DecodeNextFrame(-1)) << probe.LastError;
      EXPECT_EQ(probe.LastDecodedFrame().Width(), clip.width);
      EXPECT_EQ(probe.LastDecodedFrame().Height(), clip.height);
    }
    EXPECT_FALSE(probe.DecodeNextFrame(-1));
    EXPECT_EQ(probe.LastError, TAVProbe::SStreamEof);
  }
}

TEST(PictureSizes, EveryWidthAndHeightMatchesFfmpegPixelForPixel) {
  const std::vector<SizedClip> clips = SizedClips();
  std::vector<std::filesystem::path> files;
  for (const SizedClip& clip : clips) files.push_back(clip.file);
  const std::vector<std::filesystem::path> references = FfmpegFirstPictures(files);

  TAVProbe probe;
  ASSERT_TRUE(probe.LoadMediaLibraries(LibAVFolder())) << probe.LastError;
  for (std::size_t k = 0; k < clips.size(); ++k) {
    const SizedClip& clip = clips[k];
    SCOPED_TRACE(clip.name);
    ASSERT_TRUE(probe.OpenMediaFile(clip.file)) << probe.LastError;
    ASSERT_TRUE(probe.DecodeNextFrame(-1)) << probe.LastError;
    std::ifstream in(references[k], std::ios::binary);
    const std::string reference(std::istreambuf_iterator<char>(in), {});
    const std::size_t row = std::size_t(clip.width) * 3;
    ASSERT_EQ(reference.size(), row * std::size_t(clip.height));
    TBitmap& frame = probe.LastDecodedFrame();
    int differingRows = 0;
    for (int y = 0; y < clip.height; ++y)
      differingRows += std::memcmp(frame.ScanLine(y), reference.data() + row * std::size_t(y), row) != 0;
    EXPECT_EQ(differingRows, 0);
  }
}

// A program killed while its ffmpeg made clips leaves its part files behind; the next program to take
// the makers' turn removes them, but never the parts of a program still running, its own included.
TEST(ClipMaking, TheMakersTurnRemovesOnlyThePartsOfProgramsGone) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  const std::string own = std::to_string(::getpid());
  const auto gone = MakeFile("part-" + std::to_string(child) + "-left.mkv", "half a clip");
  const auto running = MakeFile("part-1-" + own + "-making.mkv", "half a clip");
  const auto ours = MakeFile("part-" + own + "-making.mkv", "half a clip");
  { const MakersTurn turn; }
  EXPECT_FALSE(std::filesystem::exists(gone));
  EXPECT_TRUE(std::filesystem::exists(running));
  EXPECT_TRUE(std::filesystem::exists(ours));
  std::filesystem::remove(running);
  std::filesystem::remove(ours);
}

// The mean difference per channel (blue, green, red) between the probe's pictures of a clip and
// the clip converted by ffmpeg with the given scale flags, over every frame.
std::array<double, 3> MeanDifference(const std::filesystem::path& clip, const std::string& flags) {
  int status = 0;
  const std::string reference = RunCommand("ffmpeg -nostdin -v error -i " + Quoted(clip) + " -vf scale=flags=" +
                                               flags + ",format=bgr24 -f rawvideo -",
                                           status);
  EXPECT_EQ(status, 0);
  TAVProbe probe;
  EXPECT_TRUE(probe.LoadMediaLibraries(LibAVFolder())) << probe.LastError;
  EXPECT_TRUE(probe.OpenMediaFile(clip)) << probe.LastError;
  std::array<double, 3> sum{};
  std::size_t offset = 0, pixels = 0;
  while (probe.DecodeNextFrame(-1)) {
    TBitmap& frame = probe.LastDecodedFrame();
    const std::size_t row = std::size_t(frame.Width()) * 3;
    if (reference.size() - offset < row * std::size_t(frame.Height())) break;
    for (int y = 0; y < frame.Height(); ++y, offset += row) {
      const auto* ours = static_cast<const std::uint8_t*>(frame.ScanLine(y));
      const auto* theirs = reinterpret_cast<const std::uint8_t*>(reference.data() + offset);
      for (std::size_t i = 0; i < row; ++i) sum[i % 3] += int(ours[i]) - int(theirs[i]);
    }
    pixels += std::size_t(frame.Width()) * std::size_t(frame.Height());
  }
  EXPECT_EQ(offset, reference.size()) << "the probe and ffmpeg gave different pictures";
  for (double& s : sum) s /= double(std::max<std::size_t>(pixels, 1));
  return sum;
}

// Against a conversion to RGB with exact rounding and chroma at full resolution, the probe's
// colours are unbiased: its picture conversion once came out 0.5 to 1.9 levels darker.
TEST(ProbeColours, MeanPerChannelAgreesWithAnExactRgbConversion) {
  // The gradients' colours are given, and their line's ends fixed by the seed: left to itself the
  // source draws both afresh on every ffmpeg run, and programs side by side would judge different
  // clips under one name. The two colours lie far apart in every channel, so each channel sweeps
  // most of its range.
  for (const char* source : {"testsrc2=size=640x360:rate=10", "mandelbrot=size=640x360:rate=10",
                             "gradients=size=640x360:rate=10:speed=0.05:c0=0xE0301A:c1=0x20D0F0:seed=1"}) {
    SCOPED_TRACE(source);
    // Made in the makers' turn: a program that comes while another makes the clip waits for it and
    // reads the clip made, so the clip it judges cannot be replaced under it.
    const auto clip =
        MakeClips(source, {{"colours", "mp4", "null", "-t 1 -c:v libx264 -crf 12 -pix_fmt yuv420p"}}).front();
    const auto mean = MeanDifference(clip, "lanczos+accurate_rnd+full_chroma_int");
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(mean[std::size_t(c)], 0.0, 0.2) << "channel " << "BGR"[c];
  }
}


// Clips whose video stream carries a display matrix, as a phone's portrait videos do: the probe
// reports the size and delivers every picture as players show them. The source is lossless 4:4:4
// at an odd size, so the picture turned after its conversion is the very picture ffmpeg converts
// after turning it; the text of testsrc2 tells every turn and mirror from the others.
const char* const TurnSource =
    "-f lavfi -i testsrc2=size=98x42:rate=10:duration=1 -vf format=yuv444p,crop=97:41:0:0 -c:v libx264 -qp 0";
constexpr int TurnSourceWidth = 97, TurnSourceHeight = 41;
constexpr double Degree = 3.14159265358979323846 / 180;

// Every picture of the clip as ffmpeg gives it, in raw blue-green-red; vf runs before the
// conversion, after the turn ffmpeg itself applies unless autorotate is off.
std::string FfmpegPictures(const std::filesystem::path& clip, const std::string& vf, bool autorotate = true) {
  int status = 0;
  const std::string out = RunCommand(std::string("ffmpeg -nostdin -v error ") + (autorotate ? "" : "-autorotate 0 ") +
                                         "-i " + Quoted(clip) + " -vf " + (vf.empty() ? "" : vf + ",") +
                                         "scale=flags=bicubic+accurate_rnd+full_chroma_int+full_chroma_inp,"
                                         "format=bgr24 -f rawvideo -",
                                     status);
  EXPECT_EQ(status, 0) << "ffmpeg could not decode " << clip;
  return out;
}

// The probe's pictures of the whole clip, each checked to be width x height, laid end to end.
std::string ProbePictures(const std::filesystem::path& clip, int width, int height) {
  TAVProbe probe;
  EXPECT_TRUE(probe.LoadMediaLibraries(LibAVFolder())) << probe.LastError;
  EXPECT_TRUE(probe.OpenMediaFile(clip)) << probe.LastError;
  const TVideoStreamInfo v = probe.QueryVideoInfo();
  EXPECT_EQ(v.Width, width);
  EXPECT_EQ(v.Height, height);
  std::string pictures;
  while (probe.DecodeNextFrame(-1)) {
    TBitmap& frame = probe.LastDecodedFrame();
    EXPECT_EQ(frame.PixelFormat(), pf24bit);
    if (frame.Width() != width || frame.Height() != height) {
      ADD_FAILURE() << "picture of " << frame.Width() << " x " << frame.Height();
      break;
    }
    for (int y = 0; y < height; ++y)
      pictures.append(reinterpret_cast<const char*>(frame.ScanLine(y)), std::size_t(width) * 3);
  }
  EXPECT_EQ(probe.LastError, TAVProbe::SStreamEof);
  return pictures;
}

// The `rotate` tag, which ffmpeg's mp4 writer turns into the track's display matrix, against
// ffmpeg's own turned pictures.
TEST(TurnedClips, EveryPictureIsTurnedAsFfmpegTurnsIt) {
  const auto source = MakeClip("turn-source", "mp4", TurnSource);
  for (const char* degrees : {"90", "180", "270"}) {
    SCOPED_TRACE(std::string("rotate ") + degrees);
    const auto clip = MakeClip(std::string("turned-") + degrees, "mp4",
                               "-i " + Quoted(source) + " -c copy -metadata:s:v:0 rotate=" + degrees);
    ASSERT_NE(ProbeValue(clip, "stream_side_data=rotation"), "") << "the clip carries no display matrix";
    const bool quarter = std::string(degrees) != "180";
    const int width = quarter ? TurnSourceHeight : TurnSourceWidth;
    const int height = quarter ? TurnSourceWidth : TurnSourceHeight;
    const std::string reference = FfmpegPictures(clip, "");
    ASSERT_EQ(reference.size(), std::size_t(width) * std::size_t(height) * 3 * 10);
    const std::string pictures = ProbePictures(clip, width, height);
    EXPECT_TRUE(pictures == reference) << "the probe's pictures differ from ffmpeg's";
    // And the pictures as stored are not those: the turn is seen.
    EXPECT_NE(pictures, FfmpegPictures(clip, "", false).substr(0, pictures.size()));
  }
}

// The clip of path with its track header's display matrix made (a b; c d), in whole units: a
// mirror that ffmpeg's writer cannot make, or a turn between quarter turns.
std::filesystem::path WithDisplayMatrix(const std::filesystem::path& path, const std::string& name,
                                        double a, double b, double c, double d) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes(std::istreambuf_iterator<char>(in), {});
  const std::size_t header = bytes.find("tkhd", bytes.rfind("moov"));
  EXPECT_NE(header, std::string::npos);
  if (header == std::string::npos) return path;
  // Type, version and flags, the times, track, duration, reserved bytes, layer, group and volume.
  const std::size_t matrix = header + 4 + 4 + (bytes[header + 4] == 1 ? 32 : 20) + 8 + 8;
  auto put = [&](std::size_t at, double value) {
    const auto v = std::uint32_t(std::int32_t(std::lround(value * 65536)));
    for (int k = 0; k < 4; ++k) bytes[at + std::size_t(k)] = char(v >> (24 - 8 * k));
  };
  put(matrix, a);
  put(matrix + 4, b);
  put(matrix + 12, c);
  put(matrix + 16, d);
  return MakeFile(name + ".mp4", bytes);
}

// A display matrix with a mirror, against ffmpeg's filters for the same turn and mirror and against
// ffmpeg's own turning, which applies mirrors too. The matrix maps a pixel (x, y) to
// (a x + c y, b x + d y).
TEST(TurnedClips, AMirrorInTheMatrixIsApplied) {
  const auto source = MakeClip("turn-source", "mp4", TurnSource);
  struct Case {
    const char* name;
    double a, b, c, d;
    const char* filter;
    bool quarter;
  };
  const Case cases[] = {
      {"mirrored", -1, 0, 0, 1, "hflip", false},
      {"upside-down-mirrored", 1, 0, 0, -1, "vflip", false},
      {"transposed", 0, 1, 1, 0, "transpose=cclock_flip", true},
      {"anti-transposed", 0, -1, -1, 0, "transpose=clock_flip", true},
      // Without a mirror the same way of writing the matrix gives the turns ffmpeg applies itself,
      // within half a degree, as ffmpeg rounds the angle to whole degrees first.
      {"clockwise", 0, 1, -1, 0, "transpose=clock", true},
      {"nearly-clockwise", std::cos(89.6 * Degree), std::sin(89.6 * Degree), -std::sin(89.6 * Degree),
       std::cos(89.6 * Degree), "transpose=clock", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto clip = WithDisplayMatrix(source, std::string("matrix-") + c.name, c.a, c.b, c.c, c.d);
    const int width = c.quarter ? TurnSourceHeight : TurnSourceWidth;
    const int height = c.quarter ? TurnSourceWidth : TurnSourceHeight;
    const std::string reference = FfmpegPictures(clip, c.filter, false);
    ASSERT_EQ(reference.size(), std::size_t(width) * std::size_t(height) * 3 * 10);
    EXPECT_TRUE(reference == FfmpegPictures(clip, "")) << "ffmpeg's own turning differs from its filters";
    EXPECT_TRUE(ProbePictures(clip, width, height) == reference) << "the probe's pictures differ from ffmpeg's";
  }
}

// A turn that is no quarter-turn multiple in whole degrees (ffmpeg's own test), or a matrix that
// maps the picture onto a line, leaves the pictures as stored, byte for byte.
TEST(TurnedClips, AMatrixOfNoQuarterTurnLeavesThePicturesAsStored) {
  const auto source = MakeClip("turn-source", "mp4", TurnSource);
  const std::string stored = FfmpegPictures(source, "", false);
  const double r = std::sqrt(0.5);
  const double past = 90.6 * Degree;
  for (const auto& [name, a, b, c, d] : {std::tuple{"eighth", r, r, -r, r}, std::tuple{"flat", 1.0, 0.0, 0.0, 0.0},
                                         std::tuple{"past-a-quarter", std::cos(past), std::sin(past), -std::sin(past), std::cos(past)}}) {
    SCOPED_TRACE(name);
    const auto clip = WithDisplayMatrix(source, std::string("matrix-") + name, a, b, c, d);
    EXPECT_TRUE(ProbePictures(clip, TurnSourceWidth, TurnSourceHeight) == stored);
  }
}

// A phone's portrait clip as it comes: 640 x 360 in 4:2:0 with a quarter turn. ffmpeg turns the
// picture before its chroma is brought to full size and the probe after, so the two differ by the
// chroma's rounding only; a picture turned the wrong way differs everywhere.
TEST(TurnedClips, APhonesPortraitClipComesOutUpright) {
  const auto stored = MakeClip("phone-stored", "mp4",
                               "-f lavfi -i testsrc2=size=640x360:rate=10:duration=1 -c:v libx264 -crf 18 -pix_fmt yuv420p");
  const auto clip = MakeClip("phone", "mp4", "-i " + Quoted(stored) + " -c copy -metadata:s:v:0 rotate=270");
  const std::string reference = FfmpegPictures(clip, "");
  ASSERT_EQ(reference.size(), std::size_t(640) * 360 * 3 * 10);
  const std::string pictures = ProbePictures(clip, 360, 640);
  ASSERT_EQ(pictures.size(), reference.size());
  auto meanDifference = [&](const std::string& other) {
    double sum = 0;
    for (std::size_t i = 0; i < pictures.size(); ++i)
      sum += std::abs(int(std::uint8_t(pictures[i])) - int(std::uint8_t(other[i])));
    return sum / double(pictures.size());
  };
  EXPECT_LT(meanDifference(reference), 1.0);
  EXPECT_GT(meanDifference(FfmpegPictures(clip, "transpose=clock,transpose=clock")), 20.0);
}

// Pictures that carry their orientation themselves while their stream carries none: an H.264
// stream with a display orientation message, JPEG pictures with an EXIF orientation. ffmpeg turns
// each picture as it says; the probe takes the first picture's word for the whole stream (the
// message of an H.264 stream often comes with its first picture only), and reports the size at
// open upright too. The sources are 4:4:4 at an odd size, as for the turned clips above.
constexpr std::size_t TurnPictureBytes = std::size_t(TurnSourceWidth) * TurnSourceHeight * 3;

// An H.264 stream whose first picture carries a display orientation message (the options of the
// h264_metadata filter), in an MP4 file.
std::filesystem::path OrientedH264(const std::string& name, const std::string& orientation) {
  return MakeClip("oriented-" + name, "mp4",
                  std::string(TurnSource) + " -bsf:v h264_metadata=display_orientation=insert:" + orientation);
}

TEST(OrientedPictures, AnH264DisplayOrientationMessageTurnsEveryPicture) {
  struct Case {
    const char* name;
    const char* orientation;
    const char* filter;  // what ffmpeg applies to the first picture, which carries the message
    bool quarter;
  };
  const Case cases[] = {
      {"quarter", "rotate=90", "transpose=cclock", true},
      {"quarter-mirrored", "rotate=90:flip=horizontal", "transpose=cclock_flip", true},
      {"upside-down", "flip=vertical", "vflip", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto clip = OrientedH264(c.name, c.orientation);
    ASSERT_EQ(ProbeValue(clip, "stream_side_data=rotation"), "") << "the stream itself carries a display matrix";
    const int width = c.quarter ? TurnSourceHeight : TurnSourceWidth;
    const int height = c.quarter ? TurnSourceWidth : TurnSourceHeight;
    const std::string reference = FfmpegPictures(clip, c.filter, false);
    ASSERT_EQ(reference.size(), TurnPictureBytes * 10);
    // ffmpeg's own turning of the first picture is the filter's.
    EXPECT_TRUE(FfmpegPictures(clip, "").substr(0, TurnPictureBytes) == reference.substr(0, TurnPictureBytes));
    EXPECT_TRUE(ProbePictures(clip, width, height) == reference) << "the probe's pictures differ from ffmpeg's";

    // After a seek past the first picture, the pictures are turned all the same.
    TAVProbe probe;
    ASSERT_TRUE(probe.LoadMediaLibraries(LibAVFolder())) << probe.LastError;
    ASSERT_TRUE(probe.OpenMediaFile(clip)) << probe.LastError;
    probe.ChangeSeekFlags(TAVProbe::SeekAny, false);
    probe.ChangeSeekFlags(TAVProbe::SeekBackward, true);
    ASSERT_TRUE(probe.SeekToTime(-1, 500000)) << probe.LastError;
    do {
      ASSERT_TRUE(probe.DecodeNextFrame(-1)) << probe.LastError;
    } while (probe.CurrentFramePts < 500000);
    EXPECT_EQ(probe.CurrentFramePts, 500000);
    TBitmap& frame = probe.LastDecodedFrame();
    ASSERT_EQ(frame.Width(), width);
    ASSERT_EQ(frame.Height(), height);
    std::string picture;
    for (int y = 0; y < height; ++y)
      picture.append(reinterpret_cast<const char*>(frame.ScanLine(y)), std::size_t(width) * 3);
    EXPECT_TRUE(picture == reference.substr(5 * TurnPictureBytes, TurnPictureBytes));
  }
}

// Where the stream has a display matrix of its own, it decides for every picture. ffmpeg follows
// it for every picture that carries no word of its own, all but the first here (its output after
// that first picture is scaled to the first one's size, so it cannot be compared whole).
TEST(OrientedPictures, TheStreamsDisplayMatrixGoesBeforeThePictures) {
  const auto clip = MakeClip("oriented-both", "mp4",
                             "-i " + Quoted(OrientedH264("quarter", "rotate=90")) + " -c copy -metadata:s:v:0 rotate=180");
  ASSERT_NE(ProbeValue(clip, "stream_side_data=rotation"), "");
  const std::string reference = FfmpegPictures(clip, "hflip,vflip", false);
  ASSERT_EQ(reference.size(), TurnPictureBytes * 10);
  EXPECT_TRUE(ProbePictures(clip, TurnSourceWidth, TurnSourceHeight) == reference);
}

// A JPEG picture of the turn source, as ffmpeg's encoder writes it (without EXIF).
std::string TurnSourceJpeg() {
  const auto plain = MakeClip("oriented-plain", "jpg",
                              "-f lavfi -i testsrc2=size=98x42 -vf format=yuvj444p,crop=97:41:0:0 -frames:v 1 -c:v mjpeg");
  std::ifstream in(plain, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every EXIF orientation of a photo, against ffmpeg's own turned picture; ImageMagick reads the tag
// as the fixture means it.
TEST(OrientedPictures, APhotosExifOrientationIsFollowedAsFfmpegFollowsIt) {
  const std::string jpeg = TurnSourceJpeg();
  const char* const names[] = {"TopLeft", "TopRight", "BottomRight", "BottomLeft",
                               "LeftTop", "RightTop", "RightBottom", "LeftBottom"};
  const std::string stored = FfmpegPictures(MakeFile("oriented-exif-none.jpg", jpeg), "", false);
  ASSERT_EQ(stored.size(), TurnPictureBytes);
  for (int orientation = 1; orientation <= 8; ++orientation) {
    SCOPED_TRACE("orientation " + std::to_string(orientation));
    const auto photo = MakeFile("oriented-exif-" + std::to_string(orientation) + ".jpg",
                                WithExifOrientation(jpeg, orientation));
    int status = 0;
    EXPECT_EQ(RunCommand("identify -format '%[orientation]' " + Quoted(photo), status), names[orientation - 1]);
    const bool quarter = orientation >= 5;
    const std::string reference = FfmpegPictures(photo, "");
    ASSERT_EQ(reference.size(), TurnPictureBytes);
    EXPECT_TRUE(ProbePictures(photo, quarter ? TurnSourceHeight : TurnSourceWidth,
                              quarter ? TurnSourceWidth : TurnSourceHeight) == reference);
    EXPECT_EQ(reference == stored, orientation == 1) << "ffmpeg did not turn the picture as the tag says";
  }
}

// Motion JPEG in AVI whose every picture carries EXIF orientation 6 (a quarter turn clockwise), as
// some cameras record: ffmpeg turns each picture, and so does the probe.
TEST(OrientedPictures, AMotionJpegClipWithExifOrientationComesOutUpright) {
  const auto frames = ScratchFolder() / "oriented-mjpeg-frames";
  std::filesystem::create_directories(frames);
  int status = 0;
  const std::string log = RunCommand("ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=98x42:rate=10:duration=1 "
                                     "-vf format=yuvj444p,crop=97:41:0:0 -c:v mjpeg " +
                                         Quoted(frames / "plain-%02d.jpg") + " 2>&1",
                                     status);
  ASSERT_EQ(status, 0) << log;
  for (int k = 1; k <= 10; ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "%02d.jpg", k);
    std::ifstream in(frames / ("plain-" + std::string(name)), std::ios::binary);
    const std::string jpeg(std::istreambuf_iterator<char>(in), {});
    std::ofstream(frames / ("exif6-" + std::string(name)), std::ios::binary) << WithExifOrientation(jpeg, 6);
  }
  const auto clip = MakeClip("oriented-mjpeg", "avi",
                             "-framerate 10 -i " + Quoted(frames / "exif6-%02d.jpg") + " -c copy");
  const std::string reference = FfmpegPictures(clip, "");
  ASSERT_EQ(reference.size(), TurnPictureBytes * 10);
  EXPECT_TRUE(reference == FfmpegPictures(clip, "transpose=clock", false)) << "ffmpeg did not turn every picture";
  EXPECT_TRUE(ProbePictures(clip, TurnSourceHeight, TurnSourceWidth) == reference);
}

}  // namespace
