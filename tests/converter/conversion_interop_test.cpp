// Conversions end to end from a generated video through the window's own handlers (open, then the
// settings dialog's Run), judged by ffprobe, gifsicle and ImageMagick.
#include <QTimer>

#include <cmath>
#include <fstream>

#include "conversion_fixture.h"
#include "video_fixtures.h"
#include "ui/dialogs.h"
#include "video/av_probe.h"

using namespace conversion_test;
using namespace video_test;
namespace fs = std::filesystem;

namespace {

std::string Tool(const std::string& command) {
  int status = 0;
  std::string out = RunCommand(command, status);
  EXPECT_EQ(status, 0) << command << "\n" << out;
  return out;
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// PSNR of two equally long byte strings.
double Psnr(const std::string& a, const std::string& b) {
  if (a.size() != b.size() || a.empty()) return 0;
  double sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const double d = static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[i]);
    sum += d * d;
  }
  const double mse = sum / static_cast<double>(a.size());
  return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

class EndToEnd : public ConversionRun {
protected:
  EndToEnd() {
    // The program folder holds the video libraries; Setup.ini goes into this test's own folder.
    fs::create_directory_symlink(LibAVFolder(), folder / "LibAV");
    clip = MakeClip("convert", "avi", "-f lavfi -i testsrc2=size=320x240:rate=10:duration=3 -c:v mpeg4 -q:v 2");
    OpenClip();
    dialog.RadioButton2->SetChecked(true);
    dialog.Edit1->SetText(QString::fromStdString((folder / "out").string()));
  }

  // Opens clip through the window's Open, as the user does.
  void OpenClip() {
    auto before = ui::SetOpenDialogHandler([this](const ui::TOpenDialog&) -> std::optional<QString> {
      return QString::fromStdString(clip.string());
    });
    main.OPEN_BUTTONClick(main.OPEN_BUTTON);
    ui::SetOpenDialogHandler(before);
    EXPECT_EQ(main.path->Text().toStdString(), clip.string());
  }

  // What the main window's Run does before the dialog: seek to the selection start.
  void Convert(int format, double rate) {
    main.IPS->SetValue(rate);
    main.SeekVideoTo(session.Video.RangeStart);
    dialog.ComboBox1->SetItemIndex(format);
    dialog.QorButton1Click(dialog.QorButton1);
  }
  fs::path Out(const std::string& name) const { return folder / "out" / name; }

  fs::path clip;
};

}  // namespace

TEST_F(EndToEnd, AnimatedGifAtEachQuality) {
  ASSERT_EQ(session.Video.VideoWidth, 320);
  session.Video.RangeEnd = 2000000;  // the first two seconds at 5 a second: 10 frames
  struct Case {
    TRadioButton* quality;
    const char* name;
    bool globalTable;
    double minimumPsnr;
  } cases[] = {{dialog.RadioButton4, "General", true, 18}, {dialog.RadioButton5, "Good", true, 20},
               {dialog.RadioButton3, "Best", false, 26}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(Out(clip.stem().string() + ".gif"));
    c.quality->SetChecked(true);
    dialog.ani_delay->SetText(QStringLiteral("70"));
    Convert(0, 5);
    const fs::path gif = Out(clip.stem().string() + ".gif");
    ASSERT_TRUE(fs::exists(gif)) << (Asked.empty() ? std::string("nothing asked") : Asked.back()) << " frames " << session.Video.OutputFrameCount << " " << main.path->Text().toStdString();
    EXPECT_EQ(ProbeValue(gif, "stream=nb_read_frames", true), "10");
    const std::string info = Tool("gifsicle --info " + Quoted(gif) + " 2>&1");
    EXPECT_NE(info.find("loop forever"), std::string::npos) << info;
    EXPECT_EQ(Count(info, "delay 0.07s"), 10) << info;
    if (c.globalTable) {
      EXPECT_NE(info.find("global color table"), std::string::npos) << info;
      EXPECT_EQ(Count(info, "local color table"), 0) << info;
    }
    // One palette of at most 256 colours over every frame (the shared one for Best).
    const int colours = std::stoi(Tool("convert " + Quoted(gif) + " -coalesce -append -format %k info:"));
    EXPECT_LE(colours, 256);
    // Each frame is the source frame at its sample time, reduced as the quality says.
    const std::string frames = Tool("ffmpeg -v error -i " + Quoted(gif) + " -fps_mode passthrough -f rawvideo -pix_fmt bgr24 -");
    const std::size_t frameBytes = 320 * 240 * 3;
    ASSERT_EQ(frames.size(), frameBytes * 10);
    // The first frame is the one the seek to the start leaves on screen (the video session's own
    // tests pin that down); from there on every sample is the source frame at its time.
    for (int k = 3; k < 10; k += 3) {
      const std::string source = FfmpegFrameAt(clip, std::to_string(k * 0.2), true);
      EXPECT_GE(Psnr(frames.substr(k * frameBytes, frameBytes), source), c.minimumPsnr) << "frame " << k;
    }
  }
}

// A phone's portrait clip, stored on its side with a quarter turn in its display matrix: the window
// gives its upright size and the GIF is upright, as every player shows the clip.
TEST_F(EndToEnd, APortraitPhoneClipComesOutUpright) {
  const fs::path stored = MakeClip("phone-stored", "mp4",
                                   "-f lavfi -i testsrc2=size=640x360:rate=10:duration=2 -c:v libx264 -crf 18 -pix_fmt yuv420p");
  clip = MakeClip("phone", "mp4", "-i " + Quoted(stored) + " -c copy -metadata:s:v:0 rotate=270");
  OpenClip();
  EXPECT_EQ(main.size_info->Caption().toStdString(), "360 x 640");
  EXPECT_EQ(main.pic_width->Value(), 360);
  EXPECT_EQ(main.pic_height->Value(), 640);
  session.Video.RangeEnd = 1000000;  // the first second at 5 a second: 5 frames
  dialog.RadioButton3->SetChecked(true);
  Convert(0, 5);
  const fs::path gif = Out(clip.stem().string() + ".gif");
  ASSERT_TRUE(fs::exists(gif));
  // Every frame of the GIF is upright, as ImageMagick reads it.
  std::string sizes;
  for (int k = 0; k < 5; ++k) sizes += "360 x 640\n";
  EXPECT_EQ(Tool("identify -format '%w x %h\\n' " + Quoted(gif)), sizes);
  const std::string frames = Tool("ffmpeg -v error -i " + Quoted(gif) + " -fps_mode passthrough -f rawvideo -pix_fmt bgr24 -");
  const std::size_t frameBytes = 360 * 640 * 3;
  ASSERT_EQ(frames.size(), frameBytes * 5);
  // ffmpeg turns the clip upright itself; the same picture upside down is far from the GIF's.
  const std::string upright = FfmpegFrameAt(clip, "0.6", true);
  const std::string upsideDown = Tool("ffmpeg -nostdin -v error -i " + Quoted(clip) +
                                      " -ss 0.6 -frames:v 1 -vf hflip,vflip,format=bgr24 -f rawvideo -");
  EXPECT_GE(Psnr(frames.substr(3 * frameBytes, frameBytes), upright), 26);
  EXPECT_LT(Psnr(frames.substr(3 * frameBytes, frameBytes), upsideDown), 15);
}

TEST_F(EndToEnd, EveryStillFormatIsReadByAnOutsideTool) {
  session.Video.RangeEnd = 1000000;  // one second at 2 a second: two stills of each
  struct Case {
    int format;
    std::function<void()> options;
    const char* file;
    const char* identify;  // "%m %w %h"
  } cases[] = {
      {1, [] {}, "0.gif", "GIF 320 240"},
      {2, [this] { dialog.jpeg_quality->SetValue(60); }, "0.jpg", "JPEG 320 240"},
      {3, [this] { dialog.bmp_bw1->SetChecked(true); }, "0.bmp", "BMP3 320 240"},
      {3, [this] { dialog.bmp_16->SetChecked(true); }, "1.bmp", "BMP3 320 240"},
      {4, [this] { dialog.tga_comession->SetChecked(true); }, "0.tga", "TGA 320 240"},
      {5, [this] { dialog.TIF_COMBOBOX1->SetItemIndex(2); }, "0.tif", "TIFF 320 240"},
      {6, [] {}, "0.pcx", "PCX 320 240"},
      {7, [] {}, "0.png", "PNG 320 240"},
      {8, [] {}, "0.ico", "ICO 32 32"},  // the dialog's default size
      {8, [this] { dialog.ico_size_64->SetChecked(true); }, "0.ico", "ICO 64 64"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    fs::remove_all(folder / "out");
    c.options();
    Convert(c.format, 2);
    ASSERT_TRUE(fs::exists(Out(clip.stem().string() + c.file)));
    EXPECT_EQ(Tool("identify -format '%m %w %h' " + Quoted(Out(clip.stem().string() + c.file)) + " 2>&1"), c.identify);
  }
  // The JPEG, the TIFF compression and the 1-bit BMP.
  fs::remove_all(folder / "out");
  Convert(2, 2);
  EXPECT_EQ(Tool("identify -format '%[EXIF:Make]|%[EXIF:Model]|%[EXIF:Software]|%Q' " + Quoted(Out(clip.stem().string() + "1.jpg"))),
            "Qor|Irvel Digital Studio|Tarnivo|60");
  for (auto [item, compression] : {std::pair{1, "LZW"}, std::pair{2, "JPEG"}, std::pair{3, "Zip"}}) {
    fs::remove_all(folder / "out");
    dialog.TIF_COMBOBOX1->SetItemIndex(item);
    Convert(5, 2);
    EXPECT_EQ(Tool("identify -format '%C' " + Quoted(Out(clip.stem().string() + "0.tif"))), compression);
  }
  fs::remove_all(folder / "out");
  dialog.bmp_bw->SetChecked(true);
  Convert(3, 2);
  std::ifstream bmp(Out(clip.stem().string() + "0.bmp"), std::ios::binary);
  char header[30] = {};
  bmp.read(header, sizeof header);
  EXPECT_EQ(header[28], 1);  // bits per pixel
  EXPECT_EQ(Tool("identify -format '%k' " + Quoted(Out(clip.stem().string() + "0.bmp"))), "2");
}


TEST_F(EndToEnd, TheWallAndAPlantedUnwritableTarget) {
  main.RadioButton2->SetChecked(true);
  main.row_info->SetValue(2);
  main.col_info->SetValue(3);
  main.space_info->SetValue(4);
  main.pic_width->SetValue(160);
  main.pic_height->SetValue(120);
  Convert(2, 2);
  EXPECT_EQ(Tool("identify -format '%m %w %h' " + Quoted(Out(clip.stem().string() + ".jpg"))), "JPEG 496 252");

  main.RadioButton1->SetChecked(true);
  fs::remove_all(folder / "out");
  fs::create_directories(Out(clip.stem().string() + "0.png"));
  // The wall's finish question is behind us; the planted folder is not offered for overwriting:
  // its write fails, and the failure is told before the finish question.
  Asked.clear();
  Answers = {'X', 'X'};
  session.Video.RangeEnd = 1000000;
  Convert(7, 2);
  ASSERT_EQ(Asked.size(), 2u);
  EXPECT_EQ(Asked[1], kFinish);
  EXPECT_EQ(Asked[0].rfind("          1 output file(s) could not be written:\r" + clip.stem().string() + "0.png: ", 0), 0u) << Asked[0];
  EXPECT_TRUE(fs::is_directory(Out(clip.stem().string() + "0.png")));
  EXPECT_EQ(Tool("identify -format '%m %w %h' " + Quoted(Out(clip.stem().string() + "1.png"))), "PNG 160 120");
}

// Once a run or playback has read the clip to its end, the probe's last decode delivered nothing,
// while the preview still shows a frame. The capture takes that frame, Previous steps back from it
// and Play starts again from the selection's start.
TEST_F(EndToEnd, AfterReadingToTheClipsEndTheWindowGoesOnFromTheFrameItShows) {
  clip = MakeClip("whole", "mp4", "-f lavfi -i testsrc2=size=320x240:rate=25:duration=6 -c:v libx264 -g 25 -pix_fmt yuv420p");
  OpenClip();
  ASSERT_EQ(session.Video.RangeEnd, 6000000);
  main.ComboBox1->SetItemIndex(2);  // the nearest pixel: a capture at the clip's size is the frame itself
  std::vector<QString> boxes;
  fs::path shot;
  struct Answerers {
    ui::MessageBoxHandler box;
    ui::SaveDialogHandler save;
    ~Answerers() {
      ui::SetMessageBoxHandler(box);
      ui::SetSaveDialogHandler(save);
    }
  } before{ui::SetMessageBoxHandler([&](const QString& text, const QString&) { boxes.push_back(text); }),
           ui::SetSaveDialogHandler([&](const ui::TSaveDialog&) -> std::optional<ui::TSaveAnswer> {
             return ui::TSaveAnswer{QString::fromStdString(shot.string()), 6};
           })};
  const std::string lastFrame = FfmpegFrameAt(clip, "5.96");

  struct Case {
    const char* how;
    std::int64_t rangeStart;
    std::function<void()> readToTheEnd;
    const char* shown;        // the frame the preview shows then
    std::int64_t previous;    // the frame Previous shows: the one after the frame 0.8 s back
    const char* previousFields;
  } cases[] = {
      {"a run to the clip's end", 3000000,
       [this] {
         fs::remove_all(folder / "out");
         dialog.bmp_24->SetChecked(true);  // leaves the writers at 24 bits for the capture
         Convert(3, 1);
       },
       "3.04", 2280000, "00:00:02"},
      {"playback to the end", 0,
       [this] {
         main.SeekVideoTo(5000000);
         main.PLAY_BUTTONClick(main.PLAY_BUTTON);
       },
       "5.96", 5200000, "00:00:05"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    session.Video.RangeStart = c.rangeStart;
    c.readToTheEnd();
    ASSERT_FALSE(main.Probe->FrameDecoded);
    shot = folder / (std::string("shot-") + c.shown + ".bmp");
    main.CAP_BUTTONClick(main.CAP_BUTTON);
    EXPECT_TRUE(boxes.empty()) << boxes.front().toStdString();
    boxes.clear();
    const std::string captured =
        fs::exists(shot) ? Tool("ffmpeg -v error -i " + Quoted(shot) + " -f rawvideo -pix_fmt bgr24 -") : "";
    EXPECT_GE(Psnr(captured, FfmpegFrameAt(clip, c.shown)), 40);
    // After the run the probe holds the clip's last frame, which the preview does not show.
    if (c.rangeStart > 0) {
      EXPECT_LT(Psnr(captured, lastFrame), 30);
    }

    main.PREV_BUTTONClick(main.PREV_BUTTON);
    EXPECT_EQ(main.Probe->CurrentFramePts, c.previous);
    EXPECT_EQ((main.SH_EDIT->Text() + ":" + main.SM_EDIT->Text() + ":" + main.SS_EDIT->Text()).toStdString(),
              c.previousFields);

    // From the end again, Play paused at its first chance stands just after the selection's start.
    c.readToTheEnd();
    ASSERT_FALSE(main.Probe->FrameDecoded);
    QTimer::singleShot(0, &main, [this] { main.PAUSE_BUTTONClick(main.PAUSE_BUTTON); });
    main.PLAY_BUTTONClick(main.PLAY_BUTTON);
    EXPECT_TRUE(main.Probe->FrameDecoded);
    EXPECT_GT(main.Probe->CurrentFramePts, c.rangeStart);
    EXPECT_LE(main.Probe->CurrentFramePts, c.rangeStart + 200000);

    // The timeline's End and Start buttons mark the frame on screen, and a change of effect
    // redraws that frame, not the one the probe read last.
    c.readToTheEnd();
    const std::int64_t shownPts = std::llround(std::stod(c.shown) * 1e6);
    main.SpeedButton2Click(main.SpeedButton2);
    EXPECT_EQ(session.Video.RangeEnd, shownPts);
    session.Video.RangeEnd = 6000000;
    main.SpeedButton1Click(main.SpeedButton1);
    EXPECT_EQ(session.Video.RangeStart, shownPts);
    const QImage before = main.display->Picture().Image();
    main.ShowChosenEffect(TFrameEffect::None);
    main.PaintPreview();
    EXPECT_TRUE(main.display->Picture().Image() == before);
  }
}

// A broadcast recording joined from parts changes its picture size on the way: 320 x 240, then
// 640 x 480, then 320 x 240 again. At "Original Size" every frame comes out at the size the window
// chose, 320 x 240, and scaled whole: the GIF's screen and frames, each cell of a wall, each still.
TEST_F(EndToEnd, AStreamThatChangesItsPictureSizeComesOutAtTheChosenSize) {
  std::string joined;
  for (auto [size, offset] : {std::pair{"320x240", "0"}, {"640x480", "2"}, {"320x240", "4"}})
    joined += ReadAll(MakeClip("part", "ts",
                               std::string("-f lavfi -i testsrc2=size=") + size +
                                   ":rate=10:duration=2 -c:v libx264 -bf 0 -g 10 -pix_fmt yuv420p -output_ts_offset " + offset));
  clip = MakeFile("joined.ts", joined);
  OpenClip();
  ASSERT_EQ(main.size_info->Caption().toStdString(), "320 x 240");
  ASSERT_EQ(session.Video.RangeEnd, 6000000);  // twelve samples at 2 a second, four of them 640 x 480
  const std::size_t frameBytes = 320 * 240 * 3;
  // The source frame at a time, scaled whole to 320 x 240 by ffmpeg.
  auto scaled = [this](const char* seconds) {
    return Tool("ffmpeg -nostdin -v error -i " + Quoted(clip) + " -ss " + seconds +
                " -frames:v 1 -vf scale=320:240 -f rawvideo -pix_fmt bgr24 -");
  };
  const std::string base = clip.stem().string();

  for (TRadioButton* quality : {dialog.RadioButton4, dialog.RadioButton3}) {  // "General", then "Best"
    SCOPED_TRACE(quality->text().toStdString());
    fs::remove_all(folder / "out");
    quality->SetChecked(true);
    Convert(0, 2);
    const fs::path gif = Out(base + ".gif");
    const std::string info = Tool("gifsicle --info " + Quoted(gif) + " 2>&1");
    EXPECT_NE(info.find("12 images"), std::string::npos) << info;
    EXPECT_NE(info.find("logical screen 320x240"), std::string::npos) << info;
    // Each frame as the GIF shows it, on its screen.
    const std::string frames = Tool("ffmpeg -v error -i " + Quoted(gif) + " -fps_mode passthrough -f rawvideo -pix_fmt bgr24 -");
    EXPECT_EQ(frames.size(), frameBytes * 12);
    if (frames.size() >= frameBytes * 6) {
      EXPECT_GE(Psnr(frames.substr(5 * frameBytes, frameBytes), scaled("2.5")), 22);
    }
  }

  // The wall: 3 rows of 4 cells, 4 pixels of white around and between them.
  main.RadioButton2->SetChecked(true);
  main.row_info->SetValue(3);
  main.col_info->SetValue(4);
  main.space_info->SetValue(4);
  dialog.bmp_24->SetChecked(true);
  fs::remove_all(folder / "out");
  Convert(3, 2);
  const fs::path wall = Out(base + ".bmp");
  EXPECT_EQ(Tool("identify -format '%w %h' " + Quoted(wall)), "1300 736");
  for (int c = 0; c <= 4; ++c)
    EXPECT_EQ(Tool("convert " + Quoted(wall) + " -crop 4x736+" + std::to_string(324 * c) + "+0 -format '%[fx:minima]' info:"), "1")
        << "the space left of column " << c;
  for (int r = 0; r <= 3; ++r)
    EXPECT_EQ(Tool("convert " + Quoted(wall) + " -crop 1300x4+0+" + std::to_string(244 * r) + " -format '%[fx:minima]' info:"), "1")
        << "the space above row " << r;
  // The sixth cell (row 2, column 2) holds the sample at 2.5 s.
  EXPECT_GE(Psnr(Tool("ffmpeg -v error -i " + Quoted(wall) + " -vf crop=320:240:328:248 -f rawvideo -pix_fmt bgr24 -"),
                 scaled("2.5")),
            24);

  // A series: every still at 320 x 240.
  main.RadioButton1->SetChecked(true);
  fs::remove_all(folder / "out");
  Convert(7, 2);
  std::string sizes, expected;
  for (int k = 0; k < 12; ++k) {
    const fs::path still = Out(base + (k < 10 ? "0" : "") + std::to_string(k) + ".png");
    sizes += fs::exists(still) ? Tool("identify -format '%w x %h\\n' " + Quoted(still)) : "none\n";
    expected += "320 x 240\n";
  }
  EXPECT_EQ(sizes, expected);
}
