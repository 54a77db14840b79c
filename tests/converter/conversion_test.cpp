// The conversion run through the windows against a scripted video: the plan read once from the two
// windows, the stop button, the settings stored after a run, and the run's questions and reports as
// the dialog shows them. The rules of the run itself are tested without a window
// (tests/converter/engine/conversion_run_test.cpp).
#include <fstream>

#include "conversion_fixture.h"
#include "os/ini_file.h"
#include "os/shell_open.h"

using namespace conversion_test;
namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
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
