// The conversion run through the windows against a scripted video: the plan read once from the two
// windows, the stop button, the settings stored after a run, and the run's questions and reports as
// the dialog shows them. The rules of the run itself are tested without a window
// (tests/converter/engine/conversion_run_test.cpp).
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

constexpr int kPng = 7, kAnimatedGif = 0;

}  // namespace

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

TEST_F(ConversionRun, TheDialogSaysTheRunsReportsInTheProgramsWords) {
  UseVideo(32, 24, 10, 100, 0, 1);
  dialog.RadioButton2->SetChecked(true);
  dialog.Edit1->SetText(QString());
  RunWith(kPng, 1);
  EXPECT_EQ(Asked, std::vector<std::string>{"          Please select output folder!"});
  EXPECT_EQ(AskedModes, std::vector<int>{1});

  std::ofstream(folder / "taken") << "a file";
  Asked.clear();
  dialog.Edit1->SetText(QString::fromStdString((folder / "taken").string()));
  RunWith(kPng, 1);
  EXPECT_EQ(Asked, std::vector<std::string>{"          Error! current path is disabled!"});

  // A file that cannot be written: the count and the first file's name and reason, OK alone; then
  // the finish question, whose OK opens the folder on the desktop.
  Asked.clear();
  AskedModes.clear();
  dialog.RadioButton1->SetChecked(true);
  fs::create_directory(folder / "clip0.png");
  std::vector<std::string> opened;
  auto before = os::SetShellOpener([&](const os::ShellRequest& r) {
    opened.push_back(r.Target);
    return true;
  });
  Answers = {'X', 'O'};
  UseVideo(32, 24, 10, 100, 0, 2);
  RunWith(kPng, 1);
  os::SetShellOpener(before);
  ASSERT_EQ(Asked.size(), 2u);
  EXPECT_EQ(Asked[0].rfind("          1 output file(s) could not be written:\rclip0.png: ", 0), 0u) << Asked[0];
  EXPECT_EQ(AskedModes[0], 1);
  EXPECT_EQ(Asked[1], kFinish);
  EXPECT_EQ(AskedModes[1], 0);
  EXPECT_EQ(opened, std::vector<std::string>{folder.string() + "/"});
  EXPECT_EQ(dialog.LastTally.Written, 1);
  EXPECT_EQ(dialog.LastTally.Failed, 1);
}

TEST_F(ConversionRun, ALongNameIsTheLabelsHintWhileItsQuestionIsShown) {
  const std::string longBase(45, 'v');
  main.path->SetText(QString::fromStdString((folder / (longBase + ".avi")).string()));
  UseVideo(32, 24, 10, 100, 0, 1);
  std::ofstream(folder / (longBase + "0.png")) << "old";
  std::vector<std::pair<bool, std::string>> hints;
  auto answer = sure.OnShow;
  sure.OnShow = [&, answer] {
    hints.emplace_back(sure.Label1->ShowHint(), sure.Label1->toolTip().toStdString());
    answer();
  };
  Answers = {'N'};
  RunWith(kPng, 1);
  ASSERT_EQ(Asked.size(), 1u);
  EXPECT_EQ(Asked[0], std::string(40, 'v') + "...\ralready exist,overwrite currently file?");
  EXPECT_EQ(hints, (std::vector<std::pair<bool, std::string>>{{true, longBase + "0.png"}}));
  EXPECT_FALSE(sure.Label1->ShowHint());
}

TEST_F(ConversionRun, TheSettingsAreStoredAfterARunEndedByTheLargeSizeQuestion) {
  Answers = {'C'};
  UseVideo(320, 240, 10, 600, 0, 5.3);  // 53 frames: 4,070,400 pixels
  RunWith(kAnimatedGif, 10);
  ASSERT_EQ(Asked.size(), 1u);
  EXPECT_FALSE(fs::exists(folder / "clip.gif"));
  const os::TIniFile ini(folder / "Setup.ini");
  EXPECT_EQ(ini.ReadString("Setup", "OutputFormat", "?"), "0");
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
  // After a link, ".." is the parent of the link's target, for the run and for the folder opened.
  fs::create_directories(folder / "GIFs" / "sub");
  fs::create_directory_symlink("GIFs/sub", folder / "Link");
  const struct {
    const char* typed;
    fs::path written;
  } cases[] = {
      {"~/GIFs", folder / "GIFs" / "clip0.png"},
      {"~/GIFs/../More/", folder / "More" / "clip0.png"},
      {"~/Link/../More/", folder / "GIFs" / "More" / "clip0.png"},
      {"~", folder / "clip0.png"},
      {"~/GIFs ", folder / "GIFs " / "clip0.png"},  // the blank is part of the folder's name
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
    // The next opening of the dialog shows the field as it was typed.
    dialog.Edit1->SetText(QString());
    dialog.FormShow();
    EXPECT_EQ(dialog.Edit1->Text(), QString::fromUtf8(c.typed));
  }
  os::SetShellOpener(before);
  if (home)
    setenv("HOME", previous.c_str(), 1);
  else
    unsetenv("HOME");
  // Nothing named "~" was made in the working folder.
  EXPECT_FALSE(fs::exists("~"));
}
