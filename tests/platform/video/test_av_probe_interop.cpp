// The probe against ffprobe and ffmpeg on the containers and codecs users meet: the same duration,
// size and rate, every frame at the same time, and the same pixels after a seek.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "gdi/bitmap.h"
#include "video/av_probe.h"
#include "video_fixtures.h"

using namespace video_test;

namespace {

struct Clip {
  const char* name;
  const char* extension;
  const char* source;  // testsrc2 options
  const char* encode;  // ffmpeg output arguments
  // ffmpeg's own seek in MPEG program and transport streams lands on the key frame after the time,
  // so there the reference picture comes from decoding the clip from its start.
  bool referenceFromStart = false;
};

// Short and small, so the whole table is made in seconds.
const Clip Clips[] = {
    {"h264", "mp4", "size=160x120:rate=25:duration=2", "-c:v libx264 -g 12 -pix_fmt yuv420p"},
    {"vp9", "mkv", "size=160x120:rate=25:duration=2", "-c:v libvpx-vp9 -deadline realtime -cpu-used 8 -g 12"},
    {"vp8", "webm", "size=160x120:rate=25:duration=2", "-c:v libvpx -deadline realtime -cpu-used 8 -g 12"},
    {"mpeg4", "avi", "size=160x120:rate=25:duration=2", "-c:v mpeg4 -g 12"},
    {"mjpeg", "mov", "size=160x120:rate=25:duration=2", "-c:v mjpeg"},
    {"flv1", "flv", "size=160x120:rate=25:duration=2", "-c:v flv -g 12"},
    {"mpeg2ps", "mpg", "size=160x120:rate=25:duration=2", "-c:v mpeg2video -g 12 -f vob", true},
    {"h264ts", "ts", "size=160x120:rate=25:duration=2", "-c:v libx264 -g 12 -pix_fmt yuv420p", true},
    {"wmv2", "wmv", "size=160x120:rate=25:duration=2", "-c:v wmv2 -g 12"},
    {"h263", "3gp", "size=176x144:rate=25:duration=2", "-c:v h263 -g 12"},
    {"theora", "ogv", "size=160x120:rate=25:duration=2", "-c:v libtheora -g 12"},
    {"ntsc", "mp4", "size=160x120:rate=30000/1001:duration=1.5", "-c:v libx264 -g 12"},
    {"film", "mkv", "size=160x120:rate=24000/1001:duration=1.5", "-c:v libx264 -g 12"},
    // Frames 1/25 s apart for the first second, then 1/10 s apart.
    {"vfr", "mkv", "size=160x120:rate=25:duration=2",
     "-vf \"setpts='if(lt(N,25),N/25,1+(N-25)/10)/TB'\" -fps_mode passthrough -c:v libx264 -g 12"},
    {"offset", "mp4", "size=160x120:rate=25:duration=2", "-c:v libx264 -g 12 -output_ts_offset 3.5"},
};

class ProbeInterop : public ::testing::TestWithParam<Clip> {
protected:
  void SetUp() override {
    const Clip& c = GetParam();
    clip = MakeClip(c.name, c.extension, std::string("-f lavfi -i testsrc2=") + c.source + " " + c.encode);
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
void PrintTo(const Clip& clip, std::ostream* out) { *out << clip.name << '.' << clip.extension; }

std::string ClipName(const ::testing::TestParamInfo<Clip>& info) {
  return std::string(info.param.name) + "_" + info.param.extension;
}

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

}  // namespace
