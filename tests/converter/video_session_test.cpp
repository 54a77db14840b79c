// The main window's video session on videos made by ffmpeg: opening (values, refusals, the first
// frame in the preview), play, pause, stop, the steps, and seeking with its give-up on Escape,
// closing the window while a loop pumps messages.
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>

#include "converter_fixture.h"
#include "mount_namespace.h"
#include "gdi/bitmap.h"
#include "ui/bitmap_bridge.h"
#include "ui/cursors.h"
#include "video/av_probe.h"

using namespace video_test;
namespace fs = std::filesystem;

namespace {

const QString kFormatMessage = QStringLiteral("       Can not be recognize the video format!");

// 10.9 s at 25 frames per second, 320 × 240, a key frame every second.
fs::path TenNineClip() {
  // 272 frames and a sound track 10.9 s long: the file's duration is 10.9 s, the picture's 10.88 s.
  return MakeClip("tennine", "mov",
                  "-f lavfi -i testsrc2=size=320x240:rate=25:duration=10.88 -f lavfi -i sine=duration=10.9:sample_rate=8000 "
                  "-c:v libx264 -g 25 -pix_fmt yuv420p -c:a pcm_s16le");
}
// Ten seconds with key frames at 0 and 0.5 s only, so a seek near the end decodes a long way forward.
fs::path FewKeyFramesClip() {
  return MakeClip("fewkeys", "mp4",
                  "-f lavfi -i testsrc2=size=320x240:rate=25:duration=10 -c:v libx264 -g 1000 -x264-params scenecut=0 "
                  "-force_key_frames 0.5 -pix_fmt yuv420p");
}

class VideoSession : public ::testing::Test, public ConverterWindow {
protected:
  QImage Preview() const { return form->display->Picture().Image(); }
  std::vector<TQorButton*> SixButtons() const {
    return {form->PLAY_BUTTON, form->PAUSE_BUTTON, form->STOP_BUTTON, form->PREV_BUTTON, form->NEXT_BUTTON,
            form->CAP_BUTTON};
  }
  QString StartFields() const {
    return form->SH_EDIT->Text() + ":" + form->SM_EDIT->Text() + ":" + form->SS_EDIT->Text();
  }
  QString EndFields() const {
    return form->EH_EDIT->Text() + ":" + form->EM_EDIT->Text() + ":" + form->ES_EDIT->Text();
  }
  void ExpectNoVideo() {
    EXPECT_TRUE(form->path->Text().isEmpty());
    for (TQorButton* b : SixButtons()) EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    for (TLabel* l : {form->duration_info, form->frame_info, form->size_info, form->aspect_info, form->fps_info,
                      form->work_info})
      EXPECT_TRUE(l->Caption().isEmpty()) << l->objectName().toStdString();
    EXPECT_EQ(session.Video.PositionState.FrameCount, 0);
    EXPECT_TRUE(form->OPEN_BUTTON->isEnabled());
  }
};

TEST_F(VideoSession, OpeningShowsTheVideosValuesAndItsFirstFrameLetterboxed) {
  const fs::path clip = TenNineClip();
  Open(clip);
  ASSERT_TRUE(messages.empty()) << messages.front().toStdString();
  EXPECT_EQ(filterIndexSeen, 10);
  EXPECT_EQ(form->path->Text().toStdString(), clip.string());
  EXPECT_EQ(session.Video.VideoDuration, 10900000);
  EXPECT_EQ(form->Probe->QueryVideoInfo().StreamDuration, 10880000);
  EXPECT_EQ(session.Video.RangeStart, 0);
  EXPECT_EQ(session.Video.RangeEnd, 10900000);
  EXPECT_EQ(session.Video.PositionState.FrameRate, 25);
  EXPECT_EQ(session.Video.PositionState.FrameCount, 250);  // whole seconds only
  EXPECT_EQ(session.Video.FrameDuration, 43600);
  EXPECT_EQ(session.Video.PlayPos, 43600);                 // the first frame has been shown
  EXPECT_EQ(form->duration_info->Caption(), "00:00:10:900");
  EXPECT_EQ(form->frame_info->Caption(), "250");
  EXPECT_EQ(form->size_info->Caption(), "320 x 240");
  EXPECT_EQ(form->aspect_info->Caption(), "1.33 : 1");
  EXPECT_EQ(form->fps_info->Caption(), "25 FPS");
  EXPECT_EQ(form->work_info->Caption(), "00:00:10:900");
  EXPECT_EQ(form->total_info->Caption(), "Total:11 Frames.");
  EXPECT_EQ(StartFields(), "00:00:00");
  EXPECT_EQ(EndFields(), "00:00:10");
  EXPECT_EQ(form->ComboBox2->ItemIndex(), 0);
  EXPECT_EQ(form->pic_width->Value(), 320);
  EXPECT_EQ(form->pic_height->Value(), 240);
  EXPECT_EQ(form->CheckBox5->Caption(), "  Constrain Proportion  1.33 : 1");
  for (TQorButton* b : SixButtons()) EXPECT_TRUE(b->isEnabled());
  EXPECT_EQ(form->Panel1->x(), 274);
  EXPECT_EQ(form->Panel2->x(), 481);
  EXPECT_FALSE(form->work_image->isHidden());
  EXPECT_EQ(form->work_image->geometry(), QRect(285, 415, 207, 4));
  EXPECT_EQ(ui::CursorOf(form.get()), ui::TCursor::crDefault);
  EXPECT_EQ(ui::CursorOf(form->display), ui::TCursor::crHandPoint);

  // 320 × 240 is enlarged to 424 × 318 at (27, 0): black bands of 27 pixels left and right.
  const QImage preview = Preview();
  ASSERT_EQ(preview.size(), QSize(478, 318));
  for (int y : {0, 159, 317}) {
    EXPECT_EQ(preview.pixelColor(26, y), QColor(Qt::black));
    EXPECT_EQ(preview.pixelColor(451, y), QColor(Qt::black));
    EXPECT_NE(preview.pixelColor(27 + 212, y), QColor(Qt::black));
  }
  EXPECT_EQ(session.Video.PositionState.CurrentFrame, 0);
}

TEST_F(VideoSession, FrameRatesAreTruncatedToWholeFrames) {
  const struct {
    const char* rate;
    int expected;
    int frameCount;  // the rate × the file's whole seconds
  } rates[] = {{"30000/1001", 29, 58}, {"24000/1001", 23, 46}, {"1/2", 1, 4}};  // 1/2: two frames of 2 s
  for (const auto& r : rates) {
    SCOPED_TRACE(r.rate);
    const std::string source = std::string("-f lavfi -i testsrc2=size=64x48:rate=") + r.rate + ":duration=2.5";
    Open(MakeClip("rate", "mkv", source + " -c:v libx264 -pix_fmt yuv420p"));
    ASSERT_TRUE(messages.empty());
    EXPECT_EQ(session.Video.PositionState.FrameRate, r.expected);
    EXPECT_EQ(form->fps_info->Caption(), QString::number(r.expected) + " FPS");
    EXPECT_EQ(session.Video.PositionState.FrameCount, r.frameCount);
  }
}

TEST_F(VideoSession, FilesThatCannotBeShownAreRefusedWithTheFormatMessage) {
  const struct {
    const char* what;
    fs::path file;
  } refused[] = {
      {"0.9 s", MakeClip("short", "mp4", "-f lavfi -i testsrc2=size=64x48:rate=25:duration=0.9 -c:v libx264")},
      {"a text file", MakeFile("notes.mp4", "These are no video frames.\n")},
      {"audio only", MakeClip("tone", "m4a", "-f lavfi -i sine=duration=2.5 -c:a aac")},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.what);
    messages.clear();
    Open(TenNineClip());
    ASSERT_TRUE(messages.empty());
    Open(r.file);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], kFormatMessage);
    EXPECT_EQ(session.Message.MessageMode, TMessageMode::OkOnly);
    // The probe closed the video before; the window offers nothing of it any more.
    ExpectNoVideo();
    EXPECT_EQ(ui::CursorOf(form.get()), ui::TCursor::crDefault);
    // Play then ends at once without touching anything.
    form->PLAY_BUTTONClick(nullptr);
    EXPECT_TRUE(session.Flags.Stopped);
  }
}

TEST_F(VideoSession, CancellingTheOpenDialogChangesNothing) {
  Open(TenNineClip());
  nextFile.reset();
  form->OPEN_BUTTONClick(form->OPEN_BUTTON);
  EXPECT_EQ(form->path->Text().toStdString(), TenNineClip().string());
  EXPECT_EQ(session.Video.PositionState.FrameCount, 250);
  EXPECT_TRUE(form->PLAY_BUTTON->isEnabled());
  EXPECT_TRUE(form->OPEN_BUTTON->isEnabled());
}

TEST_F(VideoSession, AnEmptyLibraryFolderAsksForAReinstall) {
  const fs::path empty = ScratchFolder() / "empty-program";
  fs::create_directories(empty / "LibAV");
  session.AppFolder = empty.string() + "/";
  Open(TenNineClip());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Launch error, please reinstall.");
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(form->path->Text().isEmpty());
  EXPECT_TRUE(form->OPEN_BUTTON->isEnabled());
  EXPECT_FALSE(form->Probe->MediaLibrariesLoaded());
  // The next open tries again, from the right folder now.
  session.AppFolder = std::string(TARNIVO_PROGRAM_DIR) + "/";
  Open(TenNineClip());
  EXPECT_EQ(session.Video.PositionState.FrameCount, 250);
}

// Where the program's own folder is not known, its video libraries are not either: none is loaded
// from the working folder, even one that holds a LibAV folder that would work.
TEST_F(VideoSession, WithoutAKnownProgramFolderNoLibraryIsLoadedFromTheWorkingFolder) {
  const fs::path before = fs::current_path();
  fs::current_path(TARNIVO_PROGRAM_DIR);
  session.AppFolder.clear();
  Open(TenNineClip());
  fs::current_path(before);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Launch error, please reinstall.");
  EXPECT_TRUE(form->path->Text().isEmpty());
  EXPECT_FALSE(form->Probe->MediaLibrariesLoaded());
}

// Without /proc, a converter started by a relative path does not know its program file, nor its
// folder: the window's creation leaves the folder empty (not "/", which would load "/LibAV" and
// keep the settings in "/Setup.ini"), and Open refuses without loading anything.
TEST_F(VideoSession, AProgramFolderThatIsNotKnownStaysEmptyFromTheWindowsCreationOn) {
  if (!std::getenv("TARNIVO_NO_PROC_NAMESPACE"))
    return mount_namespace::RunAgainInAMountNamespace("TARNIVO_NO_PROC_NAMESPACE", mount_namespace::TStart::RelativePath);
  if (std::string why; !mount_namespace::InAMountNamespaceOfOurOwn(why)) GTEST_FAIL() << "nothing is mounted: " << why;
  const fs::path clip = TenNineClip();
  const mount_namespace::TEmptyProc proc;
  if (!proc.Mounted()) GTEST_SKIP() << "no empty /proc can be mounted here: " << proc.Why();
  form->FormCreate();
  EXPECT_EQ(session.AppFolder, "");
  Open(clip);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Launch error, please reinstall.");
  EXPECT_FALSE(form->Probe->MediaLibrariesLoaded());
}

TEST_F(VideoSession, PlayStopsAtTheFirstFrameAtOrAfterTheRangesEnd) {
  Open(TenNineClip());
  session.Video.RangeEnd = 1000000;
  form->PLAY_BUTTONClick(form->PLAY_BUTTON);
  EXPECT_EQ(form->Probe->CurrentFramePts, 1000000);  // frame 25
  EXPECT_TRUE(session.Flags.Stopped);
  EXPECT_FALSE(form->Timer1.Enabled());
  // Already at the end: Play shows nothing more.
  const QImage before = Preview();
  form->PLAY_BUTTONClick(form->PLAY_BUTTON);
  EXPECT_EQ(form->Probe->CurrentFramePts, 1000000);
  EXPECT_EQ(Preview(), before);
}

TEST_F(VideoSession, PauseEndsPlayAndThePositionDisplayFollowsIt) {
  Open(TenNineClip());
  QTimer::singleShot(450, form.get(), [this] { form->PAUSE_BUTTONClick(form->PAUSE_BUTTON); });
  form->PLAY_BUTTONClick(form->PLAY_BUTTON);
  const std::int64_t reached = form->Probe->CurrentFramePts;
  EXPECT_GT(reached, 0);
  EXPECT_LT(reached, session.Video.RangeEnd);
  EXPECT_TRUE(session.Flags.Stopped);
  // The 200 ms display wrote the start fields while playing; Timer1Timer writes the position.
  form->Timer1Timer();
  EXPECT_EQ(StartFields(), QStringLiteral("00:00:%1").arg(reached / 1000000, 2, 10, QLatin1Char('0')));
  EXPECT_EQ(session.Video.PositionState.CurrentFrame, std::llround(reached / 1e6 * 25));
  EXPECT_EQ(session.Video.RangeStart, 0);  // the fields' handlers ignored the program's writes
}

TEST_F(VideoSession, StopPreviousAndNextMoveThePositionAsTheButtonsSay) {
  Open(TenNineClip());
  ASSERT_TRUE(form->SeekVideoTo(2000000));
  // The frame shown is the one after the first frame at or after the target.
  EXPECT_EQ(form->Probe->CurrentFramePts, 2040000);

  form->PREV_BUTTONClick(form->PREV_BUTTON);  // 0.8 s back, not one frame
  EXPECT_EQ(form->Probe->CurrentFramePts, 1280000);
  EXPECT_EQ(StartFields(), "00:00:01");
  EXPECT_EQ(EndFields(), "00:00:10");
  EXPECT_EQ(session.Video.PositionState.CurrentFrame, 31);  // Round(1.24 × 25)

  form->NEXT_BUTTONClick(form->NEXT_BUTTON);
  EXPECT_EQ(form->Probe->CurrentFramePts, 1320000);
  EXPECT_EQ(session.Video.PositionState.CurrentFrame, 33);

  session.Video.RangeStart = 3000000;
  form->STOP_BUTTONClick(form->STOP_BUTTON);
  EXPECT_EQ(session.Video.PositionState.CurrentPos, 3000000);
  EXPECT_EQ(form->Probe->CurrentFramePts, 3040000);
  EXPECT_EQ(StartFields(), "00:00:03");
  EXPECT_EQ(session.Video.PositionState.CurrentFrame, 75);
  EXPECT_TRUE(session.Flags.Stopped);

  // A seek that lands on the first key frame (stamped 0) still catches up to its target.
  ASSERT_TRUE(form->SeekVideoTo(500000));
  EXPECT_EQ(form->Probe->CurrentFramePts, 560000);  // 0.52 s reaches it, the next is shown

  // Within the first 0.8 s Previous does nothing at all.
  ASSERT_TRUE(form->SeekVideoTo(0));
  const std::int64_t early = form->Probe->CurrentFramePts;
  form->PREV_BUTTONClick(form->PREV_BUTTON);
  EXPECT_EQ(form->Probe->CurrentFramePts, early);

  // Next at the end of the stream changes nothing on screen.
  ASSERT_TRUE(form->SeekVideoTo(20000000));
  const QImage last = Preview();
  const QString fields = StartFields();
  form->NEXT_BUTTONClick(form->NEXT_BUTTON);
  EXPECT_FALSE(form->Probe->FrameDecoded);
  EXPECT_EQ(StartFields(), fields);
  EXPECT_EQ(Preview(), last);
}

TEST_F(VideoSession, EscapeDuringTheCatchUpGivesTheSeekUpAndLeavesThePreview) {
  Open(FewKeyFramesClip());
  const QImage before = Preview();
  // A real key press reaches the window through its key preview while the catch-up pumps.
  QTimer::singleShot(20, form.get(), [this] { QTest::keyPress(form.get(), Qt::Key_Escape); });
  EXPECT_FALSE(form->SeekVideoTo(9000000));
  EXPECT_TRUE(session.Flags.EscapeHeld);
  EXPECT_EQ(Preview(), before);
  QTest::keyRelease(form.get(), Qt::Key_Escape);
  EXPECT_FALSE(session.Flags.EscapeHeld);

  // With Escape held, Previous gives its seek up and writes no field.
  ASSERT_TRUE(form->SeekVideoTo(9500000));
  form->NEXT_BUTTONClick(nullptr);
  const QString fields = StartFields();
  QTest::keyPress(form.get(), Qt::Key_Escape);
  form->PREV_BUTTONClick(nullptr);
  EXPECT_EQ(StartFields(), fields);
  QTest::keyRelease(form.get(), Qt::Key_Escape);
}

TEST_F(VideoSession, ASeekLeavesTheWindowsEnabledStateAsItWas) {
  Open(TenNineClip());
  form->setEnabled(false);
  EXPECT_TRUE(form->SeekVideoTo(5000000));
  EXPECT_FALSE(form->isEnabled());
  form->setEnabled(true);
}

TEST_F(VideoSession, OpenPlayAndCloseThroughTheWindowsOwnButtons) {
  form->Show();
  nextFile = QString::fromStdString(TenNineClip().string());
  QTest::mouseClick(form->OPEN_BUTTON, Qt::LeftButton);
  ASSERT_EQ(session.Video.PositionState.FrameCount, 250);
  // Close while playing, and while a seek catches up: both loops end, and nothing touches the
  // probe once the window has gone.
  QTimer::singleShot(300, form.get(), [this] { QTest::mouseClick(form->EXIT_BUTTON, Qt::LeftButton); });
  QTest::mouseClick(form->PLAY_BUTTON, Qt::LeftButton);
  EXPECT_TRUE(session.Flags.Stopped);
  EXPECT_FALSE(form->isVisible());
  form->Show();
  session.Flags.EscapeHeld = false;
  QTimer::singleShot(5, form.get(), [this] { form->Close(); });
  EXPECT_FALSE(form->SeekVideoTo(9960000));  // from the key frame at 9 s
  form.reset();
  session.Windows.Form1 = nullptr;
}

}  // namespace
