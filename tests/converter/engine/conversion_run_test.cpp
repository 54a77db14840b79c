// The rules of a conversion run, through a stand-in host and a scripted video, with no window:
// frame counts and names, stepping and seeking, the overwrite questions with their answers, Yes to
// all, skip and stop, failures counted and reported, the large-size question of "Best", the TV
// wall's cap, and the finish question. What the settings dialog makes of it is tested with the
// windows (tests/converter/conversion_test.cpp).
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/conversion_names.h"
#include "engine/conversion_plan.h"
#include "engine/conversion_run.h"
#include "imaging/image_view.h"
#include "run_checks.h"
#include "scripted_video.h"
#include "stand_in_host.h"
#include "engine/video_range.h"

using namespace conversion_test;
namespace fs = std::filesystem;

namespace {

// A PNG read with libpng, as red-green-blue rows from the top.
struct PngPicture {
  int Width = 0, Height = 0;
  std::vector<std::uint8_t> Rgb;
  int RedAt(int x, int y) const { return Rgb[(static_cast<std::size_t>(y) * Width + x) * 3]; }
};

std::optional<PngPicture> ReadPng(const fs::path& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return std::nullopt;
  image.format = PNG_FORMAT_RGB;
  PngPicture picture;
  picture.Width = static_cast<int>(image.width);
  picture.Height = static_cast<int>(image.height);
  picture.Rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, picture.Rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  return picture;
}

int ShadeOf(const fs::path& file) {
  const std::optional<PngPicture> picture = ReadPng(file);
  return picture ? picture->RedAt(picture->Width / 2, picture->Height / 2) : -1;
}

const std::string kLargeBest =
    "The large size and best quality need more time\r to conversion.Are you sure to continue?";

std::string Overwrite(const std::string& filePart) { return filePart + "\ralready exist,overwrite currently file?"; }

class EngineRun : public ::testing::Test {
protected:
  EngineRun() {
    folder = fs::path(TARNIVO_TEST_TMP) / "engine" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(folder);
    fs::create_directories(folder);
    // The files go beside the video, "clip.avi" in the test's folder; "Best" is the dialog's default.
    plan.Folder = folder.string() + "/";
    plan.Base = "clip";
    plan.GifQuality = TGifQuality::Best;
  }

  // A video of the given size and frames per second; the selection is [start, end] in seconds.
  ScriptedVideo& UseVideo(int width, int height, int fps, int frames, double start, double end) {
    video = std::make_unique<ScriptedVideo>(width, height, frames, 1000000 / fps);
    state.VideoWidth = width;
    state.VideoHeight = height;
    state.FrameDuration = 1000000 / fps;
    state.RangeStart = static_cast<std::int64_t>(start * 1000000);
    state.RangeEnd = static_cast<std::int64_t>(end * 1000000);
    state.PlayPos = state.RangeStart;
    plan.OutputWidth = width;
    plan.OutputHeight = height;
    return *video;
  }

  TConversionTally RunWith(TOutputFormat format, double rate) {
    plan.Format = format;
    plan.Rate = rate;
    TConversionRun run(plan, state, *video, work, host);
    return run.Run();
  }

  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path folder;
  TConversionPlan plan;
  TVideoRange state;
  TImageEnView work;  // the main window's work image: its write parameters persist from run to run
  StandInHost host;
  std::unique_ptr<ScriptedVideo> video;
};

}  // namespace

TEST_F(EngineRun, FrameCountHalvesToEvenAndNamesArePaddedToItsDigits) {
  UseVideo(32, 24, 10, 100, 0, 2.5);
  TConversionTally tally = RunWith(TOutputFormat::Png, 1);
  EXPECT_EQ(Files(), (std::vector<std::string>{"clip0.png", "clip1.png"}));
  EXPECT_EQ(state.OutputFrameCount, 2);
  EXPECT_EQ(tally.Written, 2);
  // The first pass takes the frame on show, the next one the frame a second later.
  EXPECT_EQ(ShadeOf(folder / "clip0.png"), FrameShade(0));
  EXPECT_EQ(ShadeOf(folder / "clip1.png"), FrameShade(10));
  EXPECT_EQ(host.Texts(), std::vector<std::string>{kFinish});
  EXPECT_EQ(host.Asked[0].Mode, TMessageMode::OkCancel);
  // The progress runs over the frame count, one step a pass.
  EXPECT_EQ(host.Ranges, (std::vector<std::pair<int, int>>{{0, 2}}));
  EXPECT_EQ(host.Progress, 2);

  fs::remove(folder / "clip0.png");
  fs::remove(folder / "clip1.png");
  UseVideo(32, 24, 10, 100, 0, 5);
  RunWith(TOutputFormat::Png, 2);
  std::vector<std::string> expected;
  for (int i = 0; i < 10; ++i) expected.push_back("clip0" + std::to_string(i) + ".png");
  EXPECT_EQ(Files(), expected);
  // Less than half an interval gives no frame: nothing is written and nothing asked.
  host.ClearRecords();
  UseVideo(32, 24, 10, 100, 0, 0.4);
  tally = RunWith(TOutputFormat::AnimatedGif, 1);
  EXPECT_EQ(state.OutputFrameCount, 0);
  EXPECT_TRUE(host.Asked.empty());
  EXPECT_EQ(tally.Written, 0);
  EXPECT_FALSE(fs::exists(folder / "clip.gif"));
}

TEST_F(EngineRun, NoTakesTheSameFrameUnderTheNextNameAndYesToAllStopsTheQuestions) {
  UseVideo(32, 24, 10, 100, 0, 4);
  std::ofstream(folder / "clip0.png") << "old";
  std::ofstream(folder / "clip1.png") << "old";
  std::ofstream(folder / "clip2.png") << "old";
  host.Answers = {TAnswer::None, TAnswer::YesToAll, TAnswer::None};
  TConversionTally tally = RunWith(TOutputFormat::Png, 1);
  ASSERT_EQ(host.Asked.size(), 3u);
  EXPECT_EQ(host.Asked[0].Text, Overwrite("clip0.png"));
  EXPECT_EQ(host.Asked[0].Mode, TMessageMode::OkYesToAllNoCancel);
  EXPECT_EQ(host.Asked[0].Hint, "");
  EXPECT_EQ(host.Asked[1].Text, Overwrite("clip1.png"));
  EXPECT_EQ(host.Asked[2].Text, kFinish);
  EXPECT_EQ(ReadAll(folder / "clip0.png"), "old");
  // After the No the same frame went under the next number; Yes to all took clip2 without asking.
  EXPECT_EQ(ShadeOf(folder / "clip1.png"), FrameShade(0));
  EXPECT_EQ(ShadeOf(folder / "clip2.png"), FrameShade(10));
  EXPECT_EQ(ShadeOf(folder / "clip3.png"), FrameShade(20));
  EXPECT_EQ(tally.Written, 3);
  EXPECT_EQ(tally.Skipped, 1);

  // The next run asks again; Cancel ends it with nothing more written and no finish question.
  host.ClearRecords();
  host.Answers = {TAnswer::Cancel};
  UseVideo(32, 24, 10, 100, 0, 4);
  tally = RunWith(TOutputFormat::Png, 1);
  EXPECT_EQ(host.Texts(), std::vector<std::string>{Overwrite("clip0.png")});
  EXPECT_EQ(tally.Written, 0);
  EXPECT_EQ(tally.Skipped, 1);
}

TEST_F(EngineRun, EveryPassSkippedAsksNoFinishQuestionAndALongNameIsShortened) {
  const std::string longBase(45, 'v');
  plan.Base = longBase;
  UseVideo(32, 24, 10, 100, 0, 1);
  std::ofstream(folder / (longBase + "0.png")) << "old";
  host.Answers = {TAnswer::None};
  RunWith(TOutputFormat::Png, 1);
  ASSERT_EQ(host.Asked.size(), 1u);
  EXPECT_EQ(host.Asked[0].Text, Overwrite(std::string(40, 'v') + "..."));
  // The whole name goes with the question, for the dialog to show as the label's hint.
  EXPECT_EQ(host.Asked[0].Hint, longBase + "0.png");
  EXPECT_EQ(ReadAll(folder / (longBase + "0.png")), "old");
}

TEST_F(EngineRun, AnimatedGifNoEndsTheRunAndKeepsTheFile) {
  UseVideo(32, 24, 10, 100, 0, 3);
  std::ofstream(folder / "clip.gif") << "old";
  host.Answers = {TAnswer::None};
  RunWith(TOutputFormat::AnimatedGif, 1);
  EXPECT_EQ(host.Texts(), std::vector<std::string>{Overwrite("clip.gif")});
  EXPECT_EQ(ReadAll(folder / "clip.gif"), "old");
  // OK once answers it for the whole run.
  host.ClearRecords();
  host.Answers = {TAnswer::OK};
  UseVideo(32, 24, 10, 100, 0, 3);
  const TConversionTally tally = RunWith(TOutputFormat::AnimatedGif, 1);
  EXPECT_EQ(host.Texts(), (std::vector<std::string>{Overwrite("clip.gif"), kFinish}));
  EXPECT_NE(ReadAll(folder / "clip.gif"), "old");
  EXPECT_EQ(tally.Written, 1);
}

TEST_F(EngineRun, TheStopEndsTheRunWithoutFinishingOrAsking) {
  UseVideo(32, 24, 10, 600, 0, 50);
  host.StopAtProgress = 3;
  const TConversionTally tally = RunWith(TOutputFormat::AnimatedGif, 10);
  // Seen at the start of the next pass: three passes ran.
  EXPECT_EQ(host.Progress, 3);
  EXPECT_FALSE(fs::exists(folder / "clip.gif"));
  EXPECT_TRUE(host.Asked.empty());
  EXPECT_TRUE(host.Enabled.empty());  // the end of the run was never reached
  EXPECT_EQ(tally.Written, 0);

  // A stop requested before the run is forgotten when it starts.
  host.StopAtProgress = 0;
  UseVideo(32, 24, 10, 600, 0, 1);
  RunWith(TOutputFormat::AnimatedGif, 10);
  EXPECT_TRUE(fs::exists(folder / "clip.gif"));
  EXPECT_EQ(host.Texts(), std::vector<std::string>{kFinish});
}

TEST_F(EngineRun, SlowRatesSeekAndFasterOnesDecodeForward) {
  ScriptedVideo& slow = UseVideo(32, 24, 10, 200, 0, 10);
  RunWith(TOutputFormat::Png, 0.3);
  EXPECT_EQ(state.OutputFrameCount, 3);
  EXPECT_EQ(slow.Seeks, (std::vector<std::int64_t>{3333333, 6666666, 9999999}));
  EXPECT_EQ(ShadeOf(folder / "clip1.png"), FrameShade(34));

  for (int i = 0; i < 3; ++i) fs::remove(folder / ("clip" + std::to_string(i) + ".png"));
  ScriptedVideo& fast = UseVideo(32, 24, 10, 200, 0, 10);
  RunWith(TOutputFormat::Png, 0.5);
  EXPECT_TRUE(fast.Seeks.empty());
  EXPECT_EQ(ShadeOf(folder / "clip1.png"), FrameShade(20));
  // Forward to each sample time, one frame at a time, the windows kept alive between frames
  // through the host.
  EXPECT_GT(std::count(host.PumpedFor.begin(), host.PumpedFor.end(), 1), 0);
}

TEST_F(EngineRun, BestAsksBeforeMoreThanFourMillionPixels) {
  UseVideo(320, 240, 10, 600, 0, 5.2);  // 52 frames: 3,993,600 pixels
  host.Answers = {TAnswer::Cancel};
  const TConversionTally tally = RunWith(TOutputFormat::AnimatedGif, 10);
  EXPECT_EQ(tally.Written, 1) << tally.FirstFailure;
  EXPECT_EQ(host.Texts(), std::vector<std::string>{kFinish});
  // The finishing of "Best" waits 10 ms before and 50 ms after each frame, the windows kept alive.
  EXPECT_EQ(host.PumpedFor.size(), 2u * 52);
  EXPECT_EQ(std::count(host.PumpedFor.begin(), host.PumpedFor.end(), 50), 52);
  fs::remove(folder / "clip.gif");

  host.ClearRecords();
  host.Answers = {TAnswer::Cancel};
  UseVideo(320, 240, 10, 600, 0, 5.3);  // 53 frames: 4,070,400 pixels
  RunWith(TOutputFormat::AnimatedGif, 10);
  ASSERT_EQ(host.Texts(), std::vector<std::string>{kLargeBest});
  EXPECT_EQ(host.Asked[0].Mode, TMessageMode::OkCancel);
  EXPECT_FALSE(fs::exists(folder / "clip.gif"));

  // Any other quality asks nothing, however large (and the Cancel just given takes the finish
  // question away).
  host.ClearRecords();
  plan.GifQuality = TGifQuality::General;
  UseVideo(320, 240, 10, 600, 0, 5.3);
  RunWith(TOutputFormat::AnimatedGif, 10);
  EXPECT_TRUE(host.Asked.empty());
  EXPECT_TRUE(fs::exists(folder / "clip.gif"));
}

TEST_F(EngineRun, TheWallPlacesFramesInRowsAndIsWrittenOnce) {
  UseVideo(160, 120, 10, 200, 0, 20);
  plan.Wall = TWallLayout{4, 3, 8};
  const TConversionTally tally = RunWith(TOutputFormat::Png, 1);
  EXPECT_EQ(state.OutputFrameCount, 12);  // cut to the cells
  // The progress follows the cut.
  EXPECT_EQ(host.Ranges, (std::vector<std::pair<int, int>>{{0, 20}, {0, 12}}));
  EXPECT_EQ(Files(), (std::vector<std::string>{"clip.png"}));
  EXPECT_EQ(tally.Written, 1);
  const std::optional<PngPicture> wall = ReadPng(folder / "clip.png");
  ASSERT_TRUE(wall);
  ASSERT_EQ(std::make_pair(wall->Width, wall->Height), std::make_pair(512, 520));
  EXPECT_EQ(wall->RedAt(344 + 80, 8 + 60), FrameShade(20));  // the third frame
  EXPECT_EQ(wall->RedAt(8 + 80, 136 + 60), FrameShade(30));  // the fourth
  EXPECT_EQ(wall->RedAt(343, 8), 255);                       // white between the cells
  EXPECT_EQ(wall->RedAt(344, 8), FrameShade(20));

  // Fewer frames than cells: a partly filled wall at the last pass, its empty cells white.
  fs::remove(folder / "clip.png");
  UseVideo(160, 120, 10, 200, 0, 5);
  plan.Wall = TWallLayout{4, 3, 0};
  RunWith(TOutputFormat::Png, 1);
  const std::optional<PngPicture> part = ReadPng(folder / "clip.png");
  ASSERT_TRUE(part);
  ASSERT_EQ(std::make_pair(part->Width, part->Height), std::make_pair(480, 480));
  EXPECT_EQ(part->RedAt(160 + 5, 120 + 5), FrameShade(40));  // the fifth frame
  EXPECT_EQ(part->RedAt(320 + 5, 120 + 5), 255);
}

TEST_F(EngineRun, AFileThatCannotBeWrittenIsReportedNotClaimed) {
  UseVideo(32, 24, 10, 100, 0, 2);
  // A folder stands where the first file should go: no answer could replace it, so nothing is
  // asked; the write fails and is reported.
  fs::create_directory(folder / "clip0.png");
  TConversionTally tally = RunWith(TOutputFormat::Png, 1);
  ASSERT_EQ(host.Unwritten.size(), 1u);
  EXPECT_EQ(host.Unwritten[0].Failed, 1);
  EXPECT_EQ(host.Unwritten[0].FirstFailure.rfind("clip0.png: ", 0), 0u) << host.Unwritten[0].FirstFailure;
  EXPECT_EQ(tally.Failed, 1);
  EXPECT_EQ(tally.Written, 1);
  EXPECT_EQ(host.Texts(), std::vector<std::string>{kFinish});
  // The failed pass did not move the sample time: the next name holds the same frame.
  EXPECT_EQ(ShadeOf(folder / "clip1.png"), FrameShade(0));

  // The end of the run is not stoppable: the dialog is disabled meanwhile and usable after.
  EXPECT_EQ(host.Enabled, (std::vector<bool>{false, true}));
}

TEST_F(EngineRun, AVideoThatRefusesEveryPictureIsReportedWithTheDecodersReason) {
  const std::string reason = ": no frame could be taken from the video: picture size out of range";
  const struct {
    const char* name;
    TOutputFormat format;
    TGifQuality quality;
    bool wall;
    int failed;
    std::string firstFailure;
  } cases[] = {
      {"Best GIF", TOutputFormat::AnimatedGif, TGifQuality::Best, false, 1, "clip.gif" + reason},
      {"General GIF", TOutputFormat::AnimatedGif, TGifQuality::General, false, 1, "clip.gif" + reason},
      {"series", TOutputFormat::Png, TGifQuality::Best, false, 2, "clip0.png" + reason},
      {"wall", TOutputFormat::Png, TGifQuality::Best, true, 1, "clip.png" + reason},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host.ClearRecords();
    UseVideo(32, 24, 10, 100, 0, 2).RefuseEveryPicture();
    plan.GifQuality = c.quality;
    plan.Wall = c.wall ? std::optional<TWallLayout>(TWallLayout{}) : std::nullopt;
    const TConversionTally tally = RunWith(c.format, 1);
    ASSERT_EQ(host.Unwritten.size(), 1u);
    EXPECT_EQ(host.Unwritten[0].Failed, c.failed);
    EXPECT_EQ(host.Unwritten[0].FirstFailure, c.firstFailure);
    EXPECT_TRUE(host.Asked.empty());
    EXPECT_TRUE(Files().empty());
    EXPECT_EQ(tally.Written, 0);
  }
}

TEST_F(EngineRun, FolderChecksAndTheFinishQuestionOpensTheFolder) {
  UseVideo(32, 24, 10, 100, 0, 1);
  plan.ToTypedFolder = true;
  RunWith(TOutputFormat::Png, 1);
  EXPECT_EQ(host.FolderProblems, std::vector<TFolderProblem>{TFolderProblem::NoneTyped});
  EXPECT_TRUE(host.Asked.empty());
  // A text that names no folder (a relative one in a working folder that is gone) is not "none".
  host.ClearRecords();
  plan.TypedText = "GIFs";
  RunWith(TOutputFormat::Png, 1);
  EXPECT_EQ(host.FolderProblems, std::vector<TFolderProblem>{TFolderProblem::NotFound});
  EXPECT_TRUE(host.Asked.empty());

  // A folder that cannot be made: its parent is missing, or a file stands at its name (with or
  // without a final separator). The run ends before any file is touched.
  std::ofstream(folder / "taken") << "a file";
  for (const fs::path& unusable : {folder / "no" / "such", folder / "taken", folder / "taken" / ""}) {
    SCOPED_TRACE(unusable.string());
    host.ClearRecords();
    plan.TypedFolder = unusable.string();
    plan.Folder = OutputFolderFor((folder / "clip.avi").string(), true, plan.TypedFolder);
    RunWith(TOutputFormat::Png, 1);
    EXPECT_EQ(host.FolderProblems, std::vector<TFolderProblem>{TFolderProblem::Unusable});
    EXPECT_TRUE(host.Asked.empty());
    EXPECT_EQ(Files(), (std::vector<std::string>{"taken"}));
    EXPECT_EQ(ReadAll(folder / "taken"), "a file");
  }

  // One level is made; the folder text lacks the final separator and the files go into it. OK to
  // the finish question opens the folder of the last file.
  host.ClearRecords();
  plan.TypedFolder = (folder / "out").string();
  plan.Folder = OutputFolderFor((folder / "clip.avi").string(), true, plan.TypedFolder);
  host.Answers = {TAnswer::OK};
  UseVideo(32, 24, 10, 100, 0, 1);
  RunWith(TOutputFormat::StillGif, 1);
  EXPECT_TRUE(host.FolderProblems.empty());
  EXPECT_TRUE(fs::exists(folder / "out" / "clip0.gif"));
  EXPECT_EQ(host.Texts(), std::vector<std::string>{kFinish});
  EXPECT_EQ(host.Opened, std::vector<std::string>{(folder / "out").string() + "/"});

  // Cancel to it opens nothing.
  host.ClearRecords();
  UseVideo(32, 24, 10, 100, 0, 1);
  host.Answers = {TAnswer::YesToAll, TAnswer::Cancel};
  RunWith(TOutputFormat::StillGif, 1);
  EXPECT_EQ(host.Texts(), (std::vector<std::string>{Overwrite("clip0.gif"), kFinish}));
  EXPECT_TRUE(host.Opened.empty());
}

TEST_F(EngineRun, ACancelAsTheLastAnswerTakesTheAnimatedGifsFinishQuestionAway) {
  // The last answer the user gave, by this run or one before it, counts; only the animated GIF is
  // concerned.
  const struct {
    const char* name;
    TOutputFormat format;
    TAnswer lastBefore;
    bool asked;
  } cases[] = {
      {"GIF after a Cancel", TOutputFormat::AnimatedGif, TAnswer::Cancel, false},
      {"GIF after an OK", TOutputFormat::AnimatedGif, TAnswer::OK, true},
      {"series after a Cancel", TOutputFormat::Png, TAnswer::Cancel, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host.ClearRecords();
    fs::remove_all(folder);
    fs::create_directories(folder);
    host.Last = c.lastBefore;
    UseVideo(32, 24, 10, 100, 0, 1);
    const TConversionTally tally = RunWith(c.format, 1);
    EXPECT_EQ(tally.Written, 1);
    EXPECT_EQ(host.Texts(), c.asked ? std::vector<std::string>{kFinish} : std::vector<std::string>{});
    EXPECT_EQ(host.Enabled.back(), true);
  }
}

TEST_F(EngineRun, AFinishThatFailsLeavesTheRunWithItsWholeText) {
  // The write of the finished image fails (a folder at its name): the failure leaves the run with
  // its own text, for the application's error box; nothing is asked or reported on the way.
  const fs::path gif = folder / "clip.gif";
  const struct {
    const char* name;
    TGifQuality quality;
    bool wall;
  } cases[] = {
      {"General", TGifQuality::General, false},
      {"Best", TGifQuality::Best, false},
      {"wall", TGifQuality::Best, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host.ClearRecords();
    fs::remove_all(gif);
    fs::create_directory(gif);
    plan.GifQuality = c.quality;
    plan.Wall = c.wall ? std::optional<TWallLayout>(TWallLayout{}) : std::nullopt;
    UseVideo(32, 24, 10, 100, 0, 3);
    std::string raised;
    try {
      RunWith(TOutputFormat::AnimatedGif, 1);
    } catch (const std::exception& e) {
      raised = e.what();
    }
    EXPECT_EQ(raised, "Cannot create file \"" + gif.string() + "\". Is a directory");
    EXPECT_TRUE(host.Asked.empty());
    EXPECT_TRUE(host.Unwritten.empty());
    EXPECT_TRUE(fs::is_directory(gif));
  }
}

// A link that leads to a folder stands in the way as the folder itself does: nothing is asked,
// the write fails with the folder's reason (reported for a file of a series, raised from the
// finish for the animated GIF), and the link and the folder are as they were, with nothing beside.
TEST_F(EngineRun, ALinkToAFolderAtTheNameIsAFailedWriteAndStaysAsItWas) {
  const struct {
    const char* name;
    TOutputFormat format;
    const char* file;
    bool link;
    std::vector<std::string> files;
  } cases[] = {
      {"series, folder", TOutputFormat::Png, "clip0.png", false, {"clip0.png", "clip1.png", "elsewhere"}},
      {"series, link", TOutputFormat::Png, "clip0.png", true, {"clip0.png", "clip1.png", "elsewhere"}},
      {"animated GIF, folder", TOutputFormat::AnimatedGif, "clip.gif", false, {"clip.gif", "elsewhere"}},
      {"animated GIF, link", TOutputFormat::AnimatedGif, "clip.gif", true, {"clip.gif", "elsewhere"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host.ClearRecords();
    for (const auto& e : fs::directory_iterator(folder)) fs::remove_all(e.path());
    const fs::path name = folder / c.file, shots = folder / "elsewhere" / "shots";
    fs::create_directories(shots);
    std::ofstream(shots / "inside") << "kept";
    if (c.link)
      fs::create_symlink("elsewhere/shots", name);
    else
      fs::create_directory(name);
    UseVideo(32, 24, 10, 100, 0, 2);
    const std::string reason = "Cannot create file \"" + name.string() + "\". Is a directory";
    std::string raised;
    try {
      RunWith(c.format, 1);
    } catch (const std::exception& e) {
      raised = e.what();
    }
    if (c.format == TOutputFormat::Png) {
      EXPECT_EQ(raised, "");
      ASSERT_EQ(host.Unwritten.size(), 1u);
      EXPECT_EQ(host.Unwritten[0].FirstFailure, std::string(c.file) + ": " + reason);
      EXPECT_EQ(host.Texts(), std::vector<std::string>{kFinish});
    } else {
      EXPECT_EQ(raised, reason);
      EXPECT_TRUE(host.Asked.empty());
      EXPECT_TRUE(host.Unwritten.empty());
    }
    EXPECT_EQ(fs::is_symlink(name), c.link);
    EXPECT_TRUE(fs::is_directory(name));
    if (c.link) {
      std::error_code ec;
      EXPECT_EQ(fs::read_symlink(name, ec), "elsewhere/shots");
    } else {
      EXPECT_TRUE(fs::is_empty(name));
    }
    EXPECT_EQ(Files(), c.files);
    std::vector<std::string> inShots;
    for (const auto& e : fs::directory_iterator(shots)) inShots.push_back(e.path().filename().string());
    EXPECT_EQ(inShots, std::vector<std::string>{"inside"});
  }
}

TEST_F(EngineRun, ASingleFileWrittenWithoutSomeOfItsFramesSaysHowManyAndWhy) {
  // Five passes; the third finds no picture. The file stands with the other four frames, and the
  // report says so instead of calling it unwritten; the finish question follows.
  const struct {
    const char* name;
    TOutputFormat format;
    TGifQuality quality;
    bool wall;
    const char* file;
  } cases[] = {
      {"General GIF", TOutputFormat::AnimatedGif, TGifQuality::General, false, "clip.gif"},
      {"Best GIF", TOutputFormat::AnimatedGif, TGifQuality::Best, false, "clip.gif"},
      {"PNG wall", TOutputFormat::Png, TGifQuality::Best, true, "clip.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host.ClearRecords();
    fs::remove(folder / c.file);
    plan.GifQuality = c.quality;
    plan.Wall = c.wall ? std::optional<TWallLayout>(TWallLayout{1, 5, 0}) : std::nullopt;
    UseVideo(32, 24, 10, 100, 0, 5).NoPictureAtTaking = 2;
    const TConversionTally tally = RunWith(c.format, 1);
    EXPECT_EQ(tally.Written, 1);
    EXPECT_EQ(tally.Failed, 0);
    EXPECT_EQ(tally.MissingFrames, 1);
    EXPECT_EQ(tally.MissingFrom, c.file);
    EXPECT_EQ(tally.FirstMissing, "no frame could be taken from the video");
    ASSERT_EQ(host.Missing.size(), 1u);
    EXPECT_EQ(host.Missing[0].MissingFrames, 1);
    EXPECT_TRUE(host.Unwritten.empty());
    EXPECT_EQ(host.Texts(), std::vector<std::string>{kFinish});
    const fs::path file = folder / c.file;
    if (c.wall) {
      // Four cells hold the frames taken after the gap, the fifth stays white.
      const std::optional<PngPicture> wall = ReadPng(file);
      ASSERT_TRUE(wall);
      ASSERT_EQ(std::make_pair(wall->Width, wall->Height), std::make_pair(160, 24));
      const int shades[] = {FrameShade(0), FrameShade(10), FrameShade(20), FrameShade(30), 255};
      for (int k = 0; k < 5; ++k) EXPECT_EQ(wall->RedAt(32 * k + 16, 12), shades[k]) << "cell " << k;
    } else {
      EXPECT_EQ(ToolOutput("gifsicle --info '" + file.string() + "' | grep -c '^  + image #'"), "4\n");
    }
  }
}

TEST_F(EngineRun, AnOutputSizeBelowOneByOneIsReportedBeforeAnythingIsTouched) {
  const struct {
    int width, height;
    TOutputFormat format;
  } cases[] = {{0, 0, TOutputFormat::AnimatedGif},
               {0, 24, TOutputFormat::AnimatedGif},
               {32, 0, TOutputFormat::AnimatedGif},
               {0, 0, TOutputFormat::Png}};
  // The typed folder does not exist yet: it is not made either.
  const fs::path typed = folder / "new";
  plan.ToTypedFolder = true;
  plan.TypedFolder = typed.string();
  plan.Folder = typed.string() + "/";
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    host.ClearRecords();
    UseVideo(32, 24, 10, 100, 0, 3);
    plan.OutputWidth = c.width;
    plan.OutputHeight = c.height;
    const TConversionTally tally = RunWith(c.format, 1);
    EXPECT_EQ(host.SizeTooSmall, 1);
    EXPECT_TRUE(host.Asked.empty());
    EXPECT_TRUE(host.FolderProblems.empty());
    EXPECT_FALSE(fs::exists(typed));
    EXPECT_TRUE(Files().empty());
    EXPECT_EQ(tally.Failed, 0);
    host.SizeTooSmall = 0;
  }
}
