// The main window against ffprobe and ffmpeg: after opening each kind of clip through the window,
// its labels say what ffprobe says, and the preview after a seek is ffmpeg's frame at that time,
// fitted into the preview.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "converter_fixture.h"
#include "gdi/bitmap.h"
#include "gdi/canvas.h"
#include "imaging/frame_effects.h"
#include "ui/bitmap_bridge.h"
#include "video/av_probe.h"

using namespace video_test;

namespace {

// The window's own clips after the common ones: a wider NTSC clip and a large one.
const std::vector<Clip> Clips = CommonClipsAnd({
    {"ntsc", "mp4", "size=320x180:rate=30000/1001:duration=2.5", "-c:v libx264 -g 12"},
    {"wide", "mkv", "size=720x480:rate=24000/1001:duration=1.5", "-c:v libx264 -g 12"},
});

// ffprobe's "30000/1001" as whole frames per second, at least 1.
long WholeRate(const std::string& fraction) {
  const auto slash = fraction.find('/');
  const long num = std::stol(fraction.substr(0, slash)), den = std::stol(fraction.substr(slash + 1));
  const long rate = den == 0 ? 0 : num / den;
  return rate == 0 ? 1 : rate;
}

std::string Printf(const char* format, auto... values) {
  char text[64];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

class WindowInterop : public ::testing::TestWithParam<Clip>, public ConverterWindow {
protected:
  void SetUp() override {
    const Clip& c = GetParam();
    clip = MakeClip(c);
    Open(clip);
    ASSERT_TRUE(messages.empty()) << messages.front().toStdString();
  }
  std::filesystem::path clip;
};

TEST_P(WindowInterop, LabelsSayWhatFfprobeSays) {
  const int width = std::stoi(ProbeValue(clip, "stream=width"));
  const int height = std::stoi(ProbeValue(clip, "stream=height"));
  const long rate = WholeRate(ProbeValue(clip, "stream=r_frame_rate"));
  const double seconds = std::stod(ProbeValue(clip, "format=duration"));
  const long long ms = std::llround(seconds * 1000);
  EXPECT_EQ(form->size_info->Caption().toStdString(), std::to_string(width) + " x " + std::to_string(height));
  EXPECT_EQ(form->fps_info->Caption().toStdString(), std::to_string(rate) + " FPS");
  EXPECT_EQ(form->frame_info->Caption().toStdString(), std::to_string(rate * static_cast<long>(seconds)));
  EXPECT_EQ(form->duration_info->Caption().toStdString(),
            Printf("%02lld:%02lld:%02lld:%03lld", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000));
  std::string aspect = Printf("%.2f", static_cast<double>(width) / height);
  while (aspect.back() == '0') aspect.pop_back();
  if (aspect.back() == '.') aspect.pop_back();
  EXPECT_EQ(form->aspect_info->Caption().toStdString(), aspect + " : 1");
  EXPECT_EQ(form->pic_width->Value(), width);
  EXPECT_EQ(form->pic_height->Value(), height);
}

TEST_P(WindowInterop, ThePreviewAfterASeekIsFfmpegsFrameFittedIntoIt) {
  const int width = std::stoi(ProbeValue(clip, "stream=width"));
  const int height = std::stoi(ProbeValue(clip, "stream=height"));
  const std::vector<std::int64_t> times = ProbeFrameTimes(clip);
  for (std::int64_t target : {std::int64_t(1000000), std::int64_t(430000)}) {
    SCOPED_TRACE(target);
    ASSERT_TRUE(form->SeekVideoTo(target));
    // The seek stops at the first frame at or after the target and shows the one after it.
    std::size_t k = 0;
    while (k < times.size() && times[k] < target) ++k;
    ASSERT_LT(k + 1, times.size());
    EXPECT_EQ(form->Probe->CurrentFramePts, times[k + 1]);

    const std::string reference = FfmpegFrameAt(clip, Printf("%.6f", times[k + 1] / 1e6), true);
    ASSERT_EQ(reference.size(), std::size_t(width) * height * 3);
    TBitmap frame(width, height, pf24bit);
    for (int y = 0; y < height; ++y) std::memcpy(frame.ScanLine(y), reference.data() + std::size_t(y) * width * 3, std::size_t(width) * 3);
    TBitmap surface(478, 318, pf24bit);
    TCanvas canvas(&surface);
    DrawFrameWithEffect(canvas, frame, TFrameEffect::None);
    EXPECT_TRUE(form->display->Picture().Image() == BitmapToImage(surface));
  }
}

std::string ClipName(const ::testing::TestParamInfo<Clip>& info) { return ClipTestName(info.param); }

INSTANTIATE_TEST_SUITE_P(Containers, WindowInterop, ::testing::ValuesIn(Clips), ClipName);

// A clip whose first picture carries its orientation itself (an H.264 display orientation
// message), its stream none: the window gives the size of ffmpeg's own turned picture.
class OrientedWindow : public ::testing::Test, public ConverterWindow {};

TEST_F(OrientedWindow, ThePicturesOwnOrientationGivesTheUprightSize) {
  const auto clip = MakeClip("oriented-window", "mp4",
                             "-f lavfi -i testsrc2=size=320x180:rate=25:duration=2 -c:v libx264 -pix_fmt yuv420p "
                             "-bsf:v h264_metadata=display_orientation=insert:rotate=90");
  int status = 0;
  const std::string upright = RunCommand("ffmpeg -nostdin -v error -i " + Quoted(clip) +
                                             " -frames:v 1 -c:v png -f image2pipe - | identify -format '%w x %h' -",
                                         status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(upright, "180 x 320");
  Open(clip);
  ASSERT_TRUE(messages.empty()) << messages.front().toStdString();
  EXPECT_EQ(form->size_info->Caption().toStdString(), upright);
  EXPECT_EQ(form->aspect_info->Caption().toStdString(), ".56 : 1");
  EXPECT_EQ(form->pic_width->Value(), 180);
  EXPECT_EQ(form->pic_height->Value(), 320);
}

}  // namespace
