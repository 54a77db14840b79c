// The conversion run against a scripted video: frame counts, names, the overwrite questions, the
// stop button, the slow-rate seek, the large-size question, the TV wall, and failures reported.
#include <QImage>
#include <signal.h>
#include <sys/resource.h>

#include <cstdio>
#include <fstream>

#include "conversion_fixture.h"
#include "os/ini_file.h"
#include "os/shell_open.h"

using namespace conversion_test;
namespace fs = std::filesystem;

namespace {

int ShadeOf(const fs::path& file) {
  QImage image(QString::fromStdString(file.string()));
  return image.isNull() ? -1 : qRed(image.pixel(image.width() / 2, image.height() / 2));
}

// What a command prints on its standard output.
std::string ToolOutput(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

constexpr int kPng = 7, kAnimatedGif = 0, kStillGif = 1;

}  // namespace

TEST_F(ConversionRun, FrameCountHalvesToEvenAndNamesArePaddedToItsDigits) {
  UseVideo(32, 24, 10, 100, 0, 2.5);
  RunWith(kPng, 1);
  EXPECT_EQ(Files(), (std::vector<std::string>{"Setup.ini", "clip0.png", "clip1.png"}));
  EXPECT_EQ(session.Video.OutputFrameCount, 2);
  // The first pass takes the frame on show, the next one the frame a second later.
  EXPECT_EQ(ShadeOf(folder / "clip0.png"), FrameShade(0));
  EXPECT_EQ(ShadeOf(folder / "clip1.png"), FrameShade(10));
  EXPECT_EQ(Asked, std::vector<std::string>{kFinish});

  fs::remove(folder / "clip0.png");
  fs::remove(folder / "clip1.png");
  UseVideo(32, 24, 10, 100, 0, 5);
  RunWith(kPng, 2);
  std::vector<std::string> expected{"Setup.ini"};
  for (int i = 0; i < 10; ++i) expected.push_back("clip0" + std::to_string(i) + ".png");
  EXPECT_EQ(Files(), expected);
  // Less than half an interval gives no frame: nothing is written and nothing asked.
  Asked.clear();
  UseVideo(32, 24, 10, 100, 0, 0.4);
  RunWith(kAnimatedGif, 1);
  EXPECT_EQ(session.Video.OutputFrameCount, 0);
  EXPECT_TRUE(Asked.empty());
  EXPECT_FALSE(fs::exists(folder / "clip.gif"));
}

TEST_F(ConversionRun, NoTakesTheSameFrameUnderTheNextNameAndYesToAllStopsTheQuestions) {
  UseVideo(32, 24, 10, 100, 0, 4);
  std::ofstream(folder / "clip0.png") << "old";
  std::ofstream(folder / "clip1.png") << "old";
  std::ofstream(folder / "clip2.png") << "old";
  Answers = {'N', 'Y', 'X'};
  RunWith(kPng, 1);
  ASSERT_EQ(Asked.size(), 3u);
  EXPECT_EQ(Asked[0], "clip0.png\ralready exist,overwrite currently file?");
  EXPECT_EQ(AskedModes[0], 2);
  EXPECT_EQ(Asked[1], "clip1.png\ralready exist,overwrite currently file?");
  EXPECT_EQ(Asked[2], kFinish);
  EXPECT_EQ(ReadAll(folder / "clip0.png"), "old");
  // After the No the same frame went under the next number; Yes to all took clip2 without asking.
  EXPECT_EQ(ShadeOf(folder / "clip1.png"), FrameShade(0));
  EXPECT_EQ(ShadeOf(folder / "clip2.png"), FrameShade(10));
  EXPECT_EQ(ShadeOf(folder / "clip3.png"), FrameShade(20));

  // The next run asks again; Cancel ends it with nothing more written and no finish question.
  Asked.clear();
  Answers = {'C'};
  UseVideo(32, 24, 10, 100, 0, 4);
  RunWith(kPng, 1);
  EXPECT_EQ(Asked, std::vector<std::string>{"clip0.png\ralready exist,overwrite currently file?"});
  EXPECT_EQ(dialog.LastTally.Written, 0);
}

TEST_F(ConversionRun, EveryPassSkippedAsksNoFinishQuestionAndALongNameIsShortened) {
  const std::string longBase(45, 'v');
  main.path->SetText(QString::fromStdString((folder / (longBase + ".avi")).string()));
  UseVideo(32, 24, 10, 100, 0, 1);
  std::ofstream(folder / (longBase + "0.png")) << "old";
  Answers = {'N'};
  RunWith(kPng, 1);
  ASSERT_EQ(Asked.size(), 1u);
  EXPECT_EQ(Asked[0], std::string(40, 'v') + "...\ralready exist,overwrite currently file?");
  EXPECT_FALSE(sure.Label1->ShowHint());
}

TEST_F(ConversionRun, AnimatedGifNoEndsTheRunAndKeepsTheFile) {
  UseVideo(32, 24, 10, 100, 0, 3);
  std::ofstream(folder / "clip.gif") << "old";
  Answers = {'N'};
  RunWith(kAnimatedGif, 1);
  EXPECT_EQ(Asked.size(), 1u);
  EXPECT_EQ(ReadAll(folder / "clip.gif"), "old");
  // OK once answers it for the whole run.
  Asked.clear();
  Answers = {'O'};
  UseVideo(32, 24, 10, 100, 0, 3);
  RunWith(kAnimatedGif, 1);
  EXPECT_EQ(Asked.size(), 2u);
  EXPECT_NE(ReadAll(folder / "clip.gif"), "old");
  EXPECT_EQ(dialog.LastTally.Written, 1);
}

TEST_F(ConversionRun, TheStopButtonEndsTheRunWithoutFinishingAndTheDialogStoresItsSettings) {
  UseVideo(32, 24, 10, 600, 0, 50);
  int stopAt = 0;
  // Pressed while the run pumps messages, after a few passes.
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (session.Flags.ConversionRunning && dialog.Gauge1->Value() >= 3 && stopAt == 0) {
      stopAt = dialog.Gauge1->Value();
      dialog.QorButton2Click(dialog.QorButton2);
      EXPECT_TRUE(session.Flags.CancelRequested);
    }
  });
  poll.start(0);
  RunWith(kAnimatedGif, 10);
  poll.stop();
  EXPECT_GE(stopAt, 3);
  EXPECT_FALSE(session.Flags.ConversionRunning);
  EXPECT_FALSE(fs::exists(folder / "clip.gif"));
  EXPECT_TRUE(Asked.empty());
  const os::TIniFile ini(folder / "Setup.ini");
  EXPECT_EQ(ini.ReadString("Setup", "OutputFormat", "?"), "0");
  EXPECT_EQ(ini.ReadString("Setup", "OutputOption", "?"), "0");
}

TEST_F(ConversionRun, TheRunKeepsTheChoicesItStartedWith) {
  constexpr int kJpeg = 2;
  const std::vector<std::string> names{"clip0.jpg", "clip1.jpg", "clip2.jpg"};
  UseVideo(32, 24, 10, 100, 0, 3);
  RunWith(kJpeg, 1);
  std::vector<std::string> untouched;
  for (const std::string& name : names) {
    untouched.push_back(ReadAll(folder / name));
    fs::remove(folder / name);
  }
  // The same run with the quality, the format and the effect changed after its first pass: it
  // goes on as it began.
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (!session.Flags.ConversionRunning || dialog.Gauge1->Value() < 1) return;
    dialog.jpeg_quality->SetValue(5);
    dialog.ComboBox1->SetItemIndex(kPng);
    main.Label11->SetCaption(QStringLiteral("Invert"));
  });
  poll.start(0);
  UseVideo(32, 24, 10, 100, 0, 3);
  RunWith(kJpeg, 1);
  poll.stop();
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_FALSE(untouched[i].empty()) << names[i];
    EXPECT_EQ(ReadAll(folder / names[i]), untouched[i]) << names[i];
  }
  EXPECT_EQ(Files(), (std::vector<std::string>{"Setup.ini", "clip0.jpg", "clip1.jpg", "clip2.jpg"}));
}

TEST_F(ConversionRun, SlowRatesSeekAndFasterOnesDecodeForward) {
  ScriptedVideo& slow = UseVideo(32, 24, 10, 200, 0, 10);
  RunWith(kPng, 0.3);
  EXPECT_EQ(session.Video.OutputFrameCount, 3);
  EXPECT_EQ(slow.Seeks, (std::vector<std::int64_t>{3333333, 6666666, 9999999}));
  EXPECT_EQ(ShadeOf(folder / "clip1.png"), FrameShade(34));

  for (int i = 0; i < 3; ++i) fs::remove(folder / ("clip" + std::to_string(i) + ".png"));
  ScriptedVideo& fast = UseVideo(32, 24, 10, 200, 0, 10);
  RunWith(kPng, 0.5);
  EXPECT_TRUE(fast.Seeks.empty());
  EXPECT_EQ(ShadeOf(folder / "clip1.png"), FrameShade(20));
}

TEST_F(ConversionRun, BestAsksBeforeMoreThanFourMillionPixels) {
  const std::string question = "The large size and best quality need more time\r to conversion.Are you sure to continue?";
  UseVideo(320, 240, 10, 600, 0, 5.2);  // 52 frames: 3,993,600 pixels
  Answers = {'C'};
  RunWith(kAnimatedGif, 10);
  EXPECT_EQ(Asked, std::vector<std::string>{kFinish});
  fs::remove(folder / "clip.gif");

  Asked.clear();
  AskedModes.clear();
  Answers = {'C'};
  UseVideo(320, 240, 10, 600, 0, 5.3);  // 53 frames: 4,070,400 pixels
  RunWith(kAnimatedGif, 10);
  EXPECT_EQ(Asked, std::vector<std::string>{question});
  EXPECT_EQ(AskedModes, std::vector<int>{0});
  EXPECT_FALSE(fs::exists(folder / "clip.gif"));
  // The settings are stored after a run ended by the question, too.
  EXPECT_TRUE(fs::exists(folder / "Setup.ini"));
}

TEST_F(ConversionRun, TheWallPlacesFramesInRowsAndIsWrittenOnce) {
  UseVideo(160, 120, 10, 200, 0, 20);
  main.row_info->SetValue(4);
  main.col_info->SetValue(3);
  main.space_info->SetValue(8);
  main.RadioButton2->SetChecked(true);
  RunWith(kPng, 1);
  EXPECT_EQ(session.Video.OutputFrameCount, 12);  // cut to the cells
  EXPECT_EQ(Files(), (std::vector<std::string>{"Setup.ini", "clip.png"}));
  QImage wall(QString::fromStdString((folder / "clip.png").string()));
  ASSERT_EQ(wall.size(), QSize(512, 520));
  EXPECT_EQ(qRed(wall.pixel(344 + 80, 8 + 60)), FrameShade(20));  // the third frame
  EXPECT_EQ(qRed(wall.pixel(8 + 80, 136 + 60)), FrameShade(30));  // the fourth
  EXPECT_EQ(qRed(wall.pixel(343, 8)), 255);                        // white between the cells
  EXPECT_EQ(qRed(wall.pixel(344, 8)), FrameShade(20));

  // Fewer frames than cells: a partly filled wall at the last pass, its empty cells white.
  fs::remove(folder / "clip.png");
  UseVideo(160, 120, 10, 200, 0, 5);
  main.space_info->SetValue(0);
  main.RadioButton2->SetChecked(true);
  RunWith(kPng, 1);
  QImage part(QString::fromStdString((folder / "clip.png").string()));
  ASSERT_EQ(part.size(), QSize(480, 480));
  EXPECT_EQ(qRed(part.pixel(160 + 5, 120 + 5)), FrameShade(40));  // the fifth frame
  EXPECT_EQ(qRed(part.pixel(320 + 5, 120 + 5)), 255);
}

TEST_F(ConversionRun, AFileThatCannotBeWrittenIsReportedNotClaimed) {
  UseVideo(32, 24, 10, 100, 0, 2);
  // A folder stands where the first file should go: no answer could replace it, so nothing is
  // asked; the write fails and is told.
  fs::create_directory(folder / "clip0.png");
  Answers = {'X', 'X'};
  RunWith(kPng, 1);
  ASSERT_EQ(Asked.size(), 2u);
  EXPECT_EQ(Asked[0].rfind("          1 output file(s) could not be written:\rclip0.png: ", 0), 0u) << Asked[0];
  EXPECT_EQ(AskedModes[0], 1);
  EXPECT_EQ(Asked[1], kFinish);
  // The failed pass did not move the sample time: the next name holds the same frame.
  EXPECT_EQ(ShadeOf(folder / "clip1.png"), FrameShade(0));

}

TEST_F(ConversionRun, AnAnimatedGifThatCannotBeFinishedLeavesTheDialogOpenAndItsSettingsUnstored) {
  // The write of the finished image fails: a folder at its name, or a disk that takes no more
  // (a file-size limit gives the same failed write). The failure leaves the run with its whole
  // text for the application's error box; nothing else is asked and nothing stored.
  const fs::path gif = folder / "clip.gif";
  const struct {
    const char* name;
    TRadioButton* quality;
    bool wall;
    bool diskFull;
    std::string failure;
  } cases[] = {
      {"General, folder", dialog.RadioButton4, false, false, "Cannot create file \"" + gif.string() + "\". Is a directory"},
      {"Best, folder", dialog.RadioButton3, false, false, "Cannot create file \"" + gif.string() + "\". Is a directory"},
      {"wall, folder", dialog.RadioButton3, true, false, "Cannot create file \"" + gif.string() + "\". Is a directory"},
      {"General, full", dialog.RadioButton4, false, true, "Cannot write file \"" + gif.string() + "\". File too large"},
      {"Best, full", dialog.RadioButton3, false, true, "Cannot write file \"" + gif.string() + "\". File too large"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Asked.clear();
    fs::remove_all(gif);
    fs::remove(folder / "Setup.ini");
    if (!c.diskFull) fs::create_directory(gif);
    c.quality->SetChecked(true);
    main.RadioButton1->SetChecked(!c.wall);
    main.RadioButton2->SetChecked(c.wall);
    UseVideo(32, 24, 10, 100, 0, 3);
    dialog.ComboBox1->SetItemIndex(kAnimatedGif);
    main.IPS->SetValue(1);
    dialog.show();
    std::string raised;
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    if (c.diskFull) {
      // Only the soft limit, so that it can be lifted again.
      const rlimit full{64, before.rlim_max};
      setrlimit(RLIMIT_FSIZE, &full);
      signal(SIGXFSZ, SIG_IGN);
    }
    try {
      dialog.QorButton1Click(dialog.QorButton1);
    } catch (const std::exception& e) {
      raised = e.what();
    }
    if (c.diskFull) {
      setrlimit(RLIMIT_FSIZE, &before);
      signal(SIGXFSZ, SIG_DFL);
    }
    EXPECT_EQ(raised, c.failure);
    EXPECT_TRUE(Asked.empty()) << Asked.front();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.isEnabled());
    EXPECT_FALSE(session.Flags.ConversionRunning);
    EXPECT_FALSE(fs::exists(folder / "Setup.ini"));
    EXPECT_EQ(fs::is_directory(gif), !c.diskFull);
    // No half-written file is left under the name or beside it.
    EXPECT_EQ(Files(), c.diskFull ? std::vector<std::string>{} : std::vector<std::string>{"clip.gif"});

    // The cause mended, Run in the open dialog converts the selection from its start again.
    fs::remove_all(gif);
    dialog.QorButton1Click(dialog.QorButton1);
    EXPECT_EQ(Asked, std::vector<std::string>{kFinish});
    const std::string frames = c.wall ? "1\n" : "3\n";
    EXPECT_EQ(ToolOutput("gifsicle --info '" + gif.string() + "' | grep -c '^  + image #'"), frames);
    // The first frame (the wall's first cell) is the frame at the selection's start.
    QImage first(QString::fromStdString(gif.string()));
    EXPECT_EQ(qRed(first.pixel(c.wall ? QPoint(24, 20) : QPoint(16, 12))), FrameShade(0));
    dialog.hide();
  }
}

TEST_F(ConversionRun, ASingleFileWrittenWithoutSomeOfItsFramesSaysHowManyAndWhy) {
  // Five passes; the third finds no picture. The file stands with the other four frames, and the
  // report says so instead of calling it unwritten; the finish question follows.
  const struct {
    const char* name;
    int format;
    TRadioButton* quality;
    bool wall;
    const char* file;
  } cases[] = {
      {"General GIF", kAnimatedGif, dialog.RadioButton4, false, "clip.gif"},
      {"Best GIF", kAnimatedGif, dialog.RadioButton3, false, "clip.gif"},
      {"PNG wall", kPng, dialog.RadioButton3, true, "clip.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Asked.clear();
    fs::remove(folder / c.file);
    c.quality->SetChecked(true);
    // The wall's values check "TV Wall" as they change: the layout is chosen after them.
    main.row_info->SetValue(1);
    main.col_info->SetValue(5);
    main.space_info->SetValue(0);
    main.RadioButton1->SetChecked(!c.wall);
    main.RadioButton2->SetChecked(c.wall);
    UseVideo(32, 24, 10, 100, 0, 5).NoPictureAtTaking = 2;
    RunWith(c.format, 1);
    EXPECT_EQ(Asked, (std::vector<std::string>{"          1 frame(s) could not be added to " + std::string(c.file) +
                                                   ":\rno frame could be taken from the video",
                                               kFinish}));
    EXPECT_EQ(dialog.LastTally.Written, 1);
    EXPECT_EQ(dialog.LastTally.Failed, 0);
    EXPECT_EQ(dialog.LastTally.MissingFrames, 1);
    const std::string file = (folder / c.file).string();
    if (c.wall) {
      // Four cells hold the frames taken after the gap, the fifth stays white.
      QImage wall(QString::fromStdString(file));
      ASSERT_EQ(wall.size(), QSize(160, 24));
      const int shades[] = {FrameShade(0), FrameShade(10), FrameShade(20), FrameShade(30), 255};
      for (int k = 0; k < 5; ++k) EXPECT_EQ(qRed(wall.pixel(32 * k + 16, 12)), shades[k]) << "cell " << k;
    } else {
      EXPECT_EQ(ToolOutput("gifsicle --info '" + file + "' | grep -c '^  + image #'"), "4\n");
    }
  }
}

TEST_F(ConversionRun, AVideoThatRefusesEveryPictureIsReportedWithTheDecodersReason) {
  const std::string reason = ": no frame could be taken from the video: picture size out of range";
  const struct {
    const char* name;
    int format;
    TRadioButton* quality;
    bool wall;
    std::string report;
  } cases[] = {
      {"Best GIF", kAnimatedGif, dialog.RadioButton3, false, "1 output file(s) could not be written:\rclip.gif" + reason},
      {"General GIF", kAnimatedGif, dialog.RadioButton4, false, "1 output file(s) could not be written:\rclip.gif" + reason},
      {"series", kPng, dialog.RadioButton3, false, "2 output file(s) could not be written:\rclip0.png" + reason},
      {"wall", kPng, dialog.RadioButton3, true, "1 output file(s) could not be written:\rclip.png" + reason},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Asked.clear();
    UseVideo(32, 24, 10, 100, 0, 2).RefuseEveryPicture();
    c.quality->SetChecked(true);
    main.RadioButton1->SetChecked(!c.wall);
    main.RadioButton2->SetChecked(c.wall);
    RunWith(c.format, 1);
    EXPECT_EQ(Asked, std::vector<std::string>{"          " + c.report});
    EXPECT_EQ(Files(), std::vector<std::string>{"Setup.ini"});
    EXPECT_EQ(dialog.LastTally.Written, 0);
  }
}

TEST_F(ConversionRun, FolderChecksAndTheFinishQuestionOpensTheFolder) {
  UseVideo(32, 24, 10, 100, 0, 1);
  dialog.RadioButton2->SetChecked(true);
  dialog.Edit1->SetText(QString());
  RunWith(kPng, 1);
  EXPECT_EQ(Asked, std::vector<std::string>{"          Please select output folder!"});

  // A folder that cannot be made: its parent is missing, or a file stands at its name (with or
  // without a final separator). The run ends before any file is touched.
  std::ofstream(folder / "taken") << "a file";
  for (const fs::path& unusable : {folder / "no" / "such", folder / "taken", folder / "taken" / ""}) {
    SCOPED_TRACE(unusable.string());
    Asked.clear();
    dialog.Edit1->SetText(QString::fromStdString(unusable.string()));
    RunWith(kPng, 1);
    EXPECT_EQ(Asked, std::vector<std::string>{"          Error! current path is disabled!"});
    EXPECT_EQ(Files(), (std::vector<std::string>{"Setup.ini", "taken"}));
    EXPECT_EQ(ReadAll(folder / "taken"), "a file");
  }

  // One level is made; the folder text lacks the final separator and the files go into it.
  Asked.clear();
  std::vector<std::string> opened;
  auto before = os::SetShellOpener([&](const os::ShellRequest& r) {
    opened.push_back(r.Target);
    return true;
  });
  dialog.Edit1->SetText(QString::fromStdString((folder / "out").string()));
  Answers = {'O'};
  UseVideo(32, 24, 10, 100, 0, 1);
  RunWith(kStillGif, 1);
  os::SetShellOpener(before);
  EXPECT_TRUE(fs::exists(folder / "out" / "clip0.gif"));
  EXPECT_EQ(opened, std::vector<std::string>{(folder / "out").string() + "/"});
}

TEST_F(ConversionRun, AnOutputSizeBelowOneByOneIsToldBeforeAnythingIsTouched) {
  const struct {
    int width, height, format;
  } cases[] = {{0, 0, kAnimatedGif}, {0, 24, kAnimatedGif}, {32, 0, kAnimatedGif}, {0, 0, kPng}};
  const fs::path typed = folder / "new";
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " format " + std::to_string(c.format));
    Asked.clear();
    AskedModes.clear();
    UseVideo(32, 24, 10, 100, 0, 3);
    main.pic_width->SetValue(c.width);
    main.pic_height->SetValue(c.height);
    // The typed folder does not exist yet: it is not made either.
    dialog.RadioButton2->SetChecked(true);
    dialog.Edit1->SetText(QString::fromStdString(typed.string()));
    RunWith(c.format, 1);
    EXPECT_EQ(Asked, std::vector<std::string>{"          The output size must be at least 1 x 1!"});
    EXPECT_EQ(AskedModes, std::vector<int>{1});
    EXPECT_FALSE(fs::exists(typed));
    // As after the folder messages, the dialog stores its settings and closes.
    EXPECT_EQ(Files(), std::vector<std::string>{"Setup.ini"});
    EXPECT_EQ(dialog.LastTally.Failed, 0);
  }
}

TEST_F(ConversionRun, ATypedFolderUnderTheHomeFolderIsExpandedAndStoredAsTyped) {
  const char* home = getenv("HOME");
  const std::string previous = home ? home : "";
  setenv("HOME", folder.c_str(), 1);
  dialog.RadioButton2->SetChecked(true);
  const struct {
    const char* typed;
    fs::path written;
  } cases[] = {
      {"~/GIFs", folder / "GIFs" / "clip0.png"},
      {"~/GIFs/../More/", folder / "More" / "clip0.png"},
      {"~", folder / "clip0.png"},
  };
  std::vector<std::string> opened;
  auto before = os::SetShellOpener([&](const os::ShellRequest& r) {
    opened.push_back(r.Target);
    return true;
  });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Asked.clear();
    opened.clear();
    Answers = {'O'};
    dialog.Edit1->SetText(QString::fromUtf8(c.typed));
    UseVideo(32, 24, 10, 100, 0, 1);
    RunWith(kPng, 1);
    EXPECT_EQ(Asked, std::vector<std::string>{kFinish});
    EXPECT_EQ(ShadeOf(c.written), FrameShade(0));
    EXPECT_EQ(opened, std::vector<std::string>{c.written.parent_path().string() + "/"});
    EXPECT_EQ(os::TIniFile(folder / "Setup.ini").ReadString("Setup", "OutputDir", "?"), c.typed);
  }
  os::SetShellOpener(before);
  if (home)
    setenv("HOME", previous.c_str(), 1);
  else
    unsetenv("HOME");
  // Nothing named "~" was made in the working folder.
  EXPECT_FALSE(fs::exists("~"));
}
