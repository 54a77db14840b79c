// The uninstaller's two runs, in a home of the test's own: the question, the refusal while the
// converter runs, the copy into a private temporary folder, and the removal that keeps to the
// installation folder and the one launcher.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

#include "answer_boxes.h"
#include "install_env.h"
#include "test_app.h"
#include "uninstall_form.h"

namespace fs = std::filesystem;
using namespace install_test;
using uninstall::TForm1;
using uninstall::TUninstallRun;

namespace {

std::vector<os::TProcessEntry> NoConverter() { return {{1, "init"}, {2, "Uninstall"}}; }

class Uninstaller : public ::testing::Test, public WithTestApp {
protected:
  void SetUp() override {
    TestApp()->SetTitle(QStringLiteral("Tarnivo Uninstall"));
    home = std::make_unique<TestHome>();
    install = home->Root / "My Programs" / "Tarnivo";
    fs::create_directories(install / "LibAV");
    fs::create_directories(home->Root / "outside");
    for (const char* f : {"Tarnivo", "Tarnivo HELP.CHM", "Uninstall", "LibAV/libmyutil.so", "LibAV/libavutil.so.57"})
      WriteFile(install / f, std::string("bytes of ") + f);
    fs::permissions(install / "Uninstall", fs::perms::owner_all);
    WriteFile(home->Desktop / "Tarnivo.desktop", "[Desktop Entry]\n");
    WriteFile(install / "Setup.ini", "[Setup]\n");  // the converter's, not listed
    WriteFile(home->Root / "outside" / "precious", "keep me");
    fs::create_directory_symlink(home->Root / "outside", install / "LibAV" / "escape");
    fs::create_symlink(home->Root / "outside" / "precious", install / "link");
    listed = {"Tarnivo HELP.CHM", "Tarnivo", "Uninstall", "LibAV/libmyutil.so", "LibAV/libavutil.so.57"};
  }

  // The list as the setup writes it, with extra lines before its own path.
  std::string List(const std::vector<std::string>& extra = {}) {
    std::string text = "Pellimor Uninstall\r\n";
    for (const std::string& f : listed) text += (install / f).string() + "\r\n";
    text += (home->Desktop / "Tarnivo.desktop").string() + "\r\n";
    for (const std::string& e : extra) text += e + "\r\n";
    return text + (install / "Uninstall.txt").string() + "\r\n";
  }

  TUninstallRun FirstRun() { return {install / "Uninstall", {}, NoConverter}; }

  // Runs the first run and returns the copy it started, as the second run sees itself.
  TUninstallRun CopyStarted(AnsweredDesktop& desktop) {
    TForm1 first(FirstRun());
    EXPECT_TRUE(first.Ended());
    EXPECT_EQ(desktop.Started.size(), 1u);
    if (desktop.Started.empty()) return {};
    return {desktop.Started[0].Program, desktop.Started[0].Arguments, NoConverter};
  }

  // Shows the second run's window and lets its timer fire.
  static void RunTimer(TForm1& form) {
    form.Show();
    EXPECT_TRUE(form.Timer1.Enabled());
    form.Timer1Timer();
    EXPECT_FALSE(form.Timer1.Enabled());
  }

  std::unique_ptr<TestHome> home;
  fs::path install;
  std::vector<std::string> listed;
};

}  // namespace

TEST_F(Uninstaller, NoToTheQuestionChangesNothing) {
  WriteFile(install / "Uninstall.txt", List());
  AnsweredDesktop desktop;
  desktop.Answers = {mrNo};
  TForm1 form(FirstRun());
  EXPECT_TRUE(form.Ended());
  EXPECT_TRUE(form.Aborted);
  ASSERT_EQ(desktop.Boxes.size(), 1u);
  EXPECT_EQ(desktop.Boxes[0].Text, QStringLiteral("Are you sure you want to completely remove Tarnivo and all of it's components?"));
  EXPECT_EQ(desktop.Boxes[0].Caption, QStringLiteral("Tip"));
  EXPECT_EQ(desktop.Boxes[0].Buttons, ui::TMsgButtons::YesNo);
  EXPECT_EQ(desktop.Boxes[0].Icon, ui::TMsgIcon::Question);
  EXPECT_TRUE(desktop.Started.empty());
  EXPECT_TRUE(fs::exists(install / "Uninstall.txt"));
  EXPECT_TRUE(fs::exists(install / "Tarnivo"));
}

TEST_F(Uninstaller, ARunningTarnivoProcessIsRefusedAfterTheTimerAndTheListStays) {
  WriteFile(install / "Uninstall.txt", List());
  // A real process whose program file is named Tarnivo.
  fs::path fake = home->Root / "Tarnivo";
  fs::copy_file("/bin/sleep", fake);
  ASSERT_TRUE(os::SpawnDetached({fake, {"30"}}));
  // Started detached, it is in the process list under its program's name once its exec is done.
  const auto runningFake = [&] {
    for (const os::TProcessEntry& p : os::ProcessSnapshot()) {
      std::error_code ec;
      if (p.ExeFile == "Tarnivo" && fs::read_symlink("/proc/" + std::to_string(p.Pid) + "/exe", ec) == fake) return true;
    }
    return false;
  };
  ASSERT_TRUE(WaitUntil(runningFake));

  AnsweredDesktop desktop;
  TForm1 form({install / "Uninstall", {}, os::ProcessSnapshot});
  EXPECT_FALSE(form.Ended());
  EXPECT_TRUE(form.ConverterRunning);
  EXPECT_TRUE(form.Aborted);
  EXPECT_FALSE(form.Timer1.Enabled());  // the timer starts with the window
  EXPECT_EQ(form.Timer1.Interval(), 1000);
  RunTimer(form);
  ASSERT_EQ(desktop.Boxes.size(), 2u);
  EXPECT_EQ(desktop.Boxes[1].Text, QStringLiteral("Tarnivo Runing\uFF0CCan't Uninstall!"));
  EXPECT_EQ(desktop.Boxes[1].Caption, QStringLiteral("Tip"));
  EXPECT_EQ(desktop.Boxes[1].Icon, ui::TMsgIcon::Error);
  EXPECT_FALSE(form.Visible());
  EXPECT_TRUE(form.Ended());
  EXPECT_TRUE(desktop.Started.empty());
  EXPECT_TRUE(fs::exists(install / "Uninstall.txt"));
  EXPECT_TRUE(fs::exists(install / "Tarnivo"));
  // Only the stand-in this test started: other tests run real converters at the same time.
  for (const os::TProcessEntry& p : os::ProcessSnapshot()) {
    std::error_code ec;
    if (p.ExeFile == "Tarnivo" && fs::read_symlink("/proc/" + std::to_string(p.Pid) + "/exe", ec) == fake)
      kill(p.Pid, SIGTERM);
  }
}

TEST_F(Uninstaller, TheFirstRunCopiesItselfAndTheListIntoAPrivateFolderAndStartsTheCopy) {
  WriteFile(install / "Uninstall.txt", List());
  AnsweredDesktop desktop;
  TUninstallRun copy = CopyStarted(desktop);
  ASSERT_FALSE(copy.OwnPath.empty());
  EXPECT_EQ(copy.OwnPath.filename(), "IrvelUtemp");
  fs::path folder = copy.OwnPath.parent_path();
  EXPECT_EQ(folder.parent_path(), home->Temp);
  struct stat st {};
  ASSERT_EQ(lstat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(ReadFile(copy.OwnPath), ReadFile(install / "Uninstall"));
  EXPECT_EQ(ReadFile(folder / "Uninstall.txt"), ReadFile(install / "Uninstall.txt"));
  EXPECT_EQ(copy.Arguments, std::vector<std::string>{fs::canonical(install).string()});
  EXPECT_EQ(desktop.Boxes.size(), 1u);  // only the question
}

TEST_F(Uninstaller, AFirstRunWithoutItsListReportsTheErrorAndStartsNothing) {
  AnsweredDesktop desktop;
  TForm1 form(FirstRun());
  EXPECT_TRUE(form.Ended());
  ASSERT_EQ(desktop.Boxes.size(), 2u);
  EXPECT_EQ(desktop.Boxes[1].Text, QStringLiteral("Uninstall error!"));
  EXPECT_EQ(desktop.Boxes[1].Caption, QStringLiteral("Tarnivo Uninstall"));
  EXPECT_TRUE(desktop.Started.empty());
  EXPECT_TRUE(FilesBelow(home->Temp).empty());
}

TEST_F(Uninstaller, TheSecondRunRemovesWhatTheListNamesInsideTheFolderAndReportsTheRest) {
  // Lines a changed list could hold: a file outside, a way out with "..", through a planted link.
  const std::string outside = (home->Root / "outside" / "precious").string();
  WriteFile(install / "Uninstall.txt",
            List({outside, install.string() + "/../../outside/precious", (install / "LibAV" / "escape" / "precious").string(),
                  (install / "link").string(), (install / "LibAV" / "never written.so").string()}));
  // The group the setup made.
  os::TProgramGroupService group;
  ASSERT_TRUE(group.OpenLink());
  ASSERT_TRUE(group.ExecuteMacro("[CreateGroup(Tarnivo,Tarnivo)][AddItem(\"/bin/true\",Tarnivo)]"));

  AnsweredDesktop desktop;
  TUninstallRun run = CopyStarted(desktop);
  TForm1 second(run);
  EXPECT_TRUE(second.SecondRun());
  EXPECT_FALSE(second.Aborted);
  RunTimer(second);

  EXPECT_EQ(second.DdeClientConv1.Executed(), std::vector<std::string>{"[DeleteGroup(Tarnivo)]"});
  EXPECT_FALSE(fs::exists(home->Data / "applications" / "Tarnivo"));
  EXPECT_FALSE(fs::exists(home->Data / "desktop-directories" / "Tarnivo.directory"));
  // Every listed file inside is gone; the folders, the converter's settings and the outside stay.
  EXPECT_EQ(FilesBelow(install), std::vector<std::string>{"Setup.ini"});
  EXPECT_TRUE(fs::is_directory(install / "LibAV"));
  EXPECT_TRUE(fs::is_symlink(install / "LibAV" / "escape"));
  EXPECT_FALSE(fs::exists(home->Desktop / "Tarnivo.desktop"));
  EXPECT_EQ(ReadFile(outside), "keep me");
  // The list's copy goes at the close; the program's copy, while it runs, stays.
  EXPECT_FALSE(fs::exists(run.OwnPath.parent_path() / "Uninstall.txt"));
  EXPECT_TRUE(fs::exists(run.OwnPath));

  EXPECT_EQ(second.NotRemoved(), (QStringList{QString::fromStdString(outside),
                                              QString::fromStdString(install.string() + "/../../outside/precious"),
                                              QString::fromStdString((install / "LibAV" / "escape" / "precious").string())}));
  ASSERT_EQ(desktop.Boxes.size(), 2u);
  EXPECT_TRUE(desktop.Boxes[1].Text.startsWith(QString::fromUtf8(uninstall::SNotAllRemoved))) << desktop.Boxes[1].Text.toStdString();
  EXPECT_TRUE(desktop.Boxes[1].Text.contains(QString::fromStdString(outside)));
  ASSERT_EQ(desktop.Opened.size(), 1u);
  EXPECT_EQ(desktop.Opened[0].Target, TARNIVO_HOME_PAGE);
  EXPECT_FALSE(second.Visible());
}

TEST_F(Uninstaller, AListOfTheSetupsOwnIsRemovedWithTheSuccessMessage) {
  WriteFile(install / "Uninstall.txt", List());
  AnsweredDesktop desktop;
  TForm1 second(CopyStarted(desktop));
  RunTimer(second);
  EXPECT_TRUE(second.NotRemoved().isEmpty());
  ASSERT_EQ(desktop.Boxes.size(), 2u);
  EXPECT_EQ(desktop.Boxes[1].Text, QStringLiteral("Tarnivo was successfully removed from your computer."));
  EXPECT_EQ(desktop.Boxes[1].Icon, ui::TMsgIcon::Question);
  EXPECT_EQ(desktop.Boxes[1].Buttons, ui::TMsgButtons::Ok);
  EXPECT_EQ(second.ProgressBar1->maximum(), static_cast<int>(listed.size()) + 2);
  EXPECT_EQ(second.ProgressBar1->value(), static_cast<int>(listed.size()) + 2);
  EXPECT_EQ(FilesBelow(install), (std::vector<std::string>{"Setup.ini", "link"}));
}

// Files that are gone already are no failure, whatever their names: the closing message is the
// success message.
TEST_F(Uninstaller, AListedFileThatIsAlreadyGoneIsNotReported) {
  const std::string longName(300, 'x');
  WriteFile(install / "Uninstall.txt",
            List({(install / "LibAV" / "gone.so").string(), (install / "gone folder" / "gone.so").string(),
                  (install / "LibAV" / longName).string(), (install / longName / "gone.so").string(),
                  (home->Root / "outside" / longName).string()}));
  AnsweredDesktop desktop;
  TForm1 second(CopyStarted(desktop));
  RunTimer(second);
  EXPECT_TRUE(second.NotRemoved().isEmpty()) << second.NotRemoved().join(QLatin1Char('\n')).toStdString();
  ASSERT_EQ(desktop.Boxes.size(), 2u);
  EXPECT_EQ(desktop.Boxes[1].Text, QStringLiteral("Tarnivo was successfully removed from your computer."));
}

// The copy and its private folder go when the second run ends, however it ends; a copy that does
// not run from a private folder of the first run's making leaves its folder alone.
TEST_F(Uninstaller, TheCopyRemovesItsPrivateFolderWhenItEndsWhateverTheOutcome) {
  const struct {
    const char* outcome;
    std::string list;
    std::function<void(TForm1&)> run;
  } cases[] = {
      {"removed", List(), [](TForm1& f) { RunTimer(f); }},
      {"unusable list", "no marker\r\n", [](TForm1&) {}},
      {"no group service", List(),
       [this](TForm1& f) {
         WriteFile(home->Root / "plain file", "x");
         setenv("XDG_DATA_HOME", (home->Root / "plain file" / "share").c_str(), 1);
         RunTimer(f);
       }},
      {"window closed", List(),
       [](TForm1& f) {
         f.Show();
         f.close();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.outcome);
    WriteFile(install / "Uninstall", "bytes of Uninstall");
    fs::permissions(install / "Uninstall", fs::perms::owner_all);
    WriteFile(install / "Uninstall.txt", c.list);
    setenv("XDG_DATA_HOME", home->Data.c_str(), 1);
    AnsweredDesktop desktop;
    TUninstallRun run = CopyStarted(desktop);
    ASSERT_FALSE(run.OwnPath.empty());
    {
      TForm1 second(run);
      c.run(second);
      EXPECT_TRUE(second.Ended());
      EXPECT_TRUE(fs::exists(run.OwnPath));  // the program still runs
    }
    EXPECT_FALSE(fs::exists(run.OwnPath.parent_path()));
    EXPECT_TRUE(fs::is_empty(home->Temp));
  }

  // Not a private folder of the first run: elsewhere, open to others, or holding something more.
  WriteFile(install / "Uninstall.txt", "no marker\r\n");
  fs::path elsewhere = home->Root / "Tarnivo-abcdef";
  fs::path open = home->Temp / "Tarnivo-ghijkl";
  for (const fs::path& folder : {elsewhere, open}) {
    fs::create_directories(folder);
    fs::copy_file(install / "Uninstall.txt", folder / "Uninstall.txt");
    WriteFile(folder / "IrvelUtemp", "copy");
  }
  fs::permissions(open, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  AnsweredDesktop desktop;
  TUninstallRun crowded = CopyStarted(desktop);
  ASSERT_FALSE(crowded.OwnPath.empty());
  WriteFile(crowded.OwnPath.parent_path() / "someone else's", "x");
  for (const fs::path& program : {elsewhere / "IrvelUtemp", open / "IrvelUtemp", crowded.OwnPath}) {
    TForm1 second({program, {install.string()}, NoConverter});
  }
  EXPECT_EQ(FilesBelow(elsewhere), std::vector<std::string>{"IrvelUtemp"});
  EXPECT_EQ(FilesBelow(open), std::vector<std::string>{"IrvelUtemp"});
  EXPECT_EQ(FilesBelow(crowded.OwnPath.parent_path()), std::vector<std::string>{"someone else's"});
}

TEST_F(Uninstaller, AListWithOnlyTheMarkerSendsTheGroupCommandAndRemovesNothing) {
  WriteFile(install / "Uninstall.txt", "Pellimor Uninstall\r\n");
  AnsweredDesktop desktop;
  TForm1 second(CopyStarted(desktop));
  RunTimer(second);
  EXPECT_EQ(second.DdeClientConv1.Executed().size(), 1u);
  EXPECT_EQ(desktop.Boxes.back().Text, QStringLiteral("Tarnivo was successfully removed from your computer."));
  EXPECT_TRUE(fs::exists(install / "Tarnivo"));
}

TEST_F(Uninstaller, AnUnusableListIsAnErrorAndItsCopyIsRemoved) {
  for (const std::string& list : {std::string(), std::string("Pellimor Uninstall \r\n/x\r\n"), std::string("\r\nPellimor Uninstall\r\n")}) {
    WriteFile(install / "Uninstall.txt", list);
    AnsweredDesktop desktop;
    TUninstallRun run = CopyStarted(desktop);
    TForm1 second(run);
    EXPECT_TRUE(second.Aborted);
    EXPECT_TRUE(second.Ended());  // the program does not wait on a window that has nothing to do
    ASSERT_EQ(desktop.Boxes.size(), 2u);
    EXPECT_EQ(desktop.Boxes[1].Text, QStringLiteral("Uninstall error!"));
    EXPECT_FALSE(fs::exists(run.OwnPath.parent_path() / "Uninstall.txt"));
    second.Show();
    second.Timer1Timer();  // aborted: nothing happens
    EXPECT_EQ(desktop.Boxes.size(), 2u);
    EXPECT_TRUE(fs::exists(install / "Tarnivo"));
  }
}

TEST_F(Uninstaller, AGroupServiceThatDoesNotAnswerStopsBeforeAnythingIsRemoved) {
  WriteFile(install / "Uninstall.txt", List());
  AnsweredDesktop desktop;
  TUninstallRun run = CopyStarted(desktop);
  WriteFile(home->Root / "plain file", "x");
  setenv("XDG_DATA_HOME", (home->Root / "plain file" / "share").c_str(), 1);
  TForm1 second(run);
  RunTimer(second);
  EXPECT_TRUE(second.Ended());
  EXPECT_EQ(desktop.Boxes.back().Text, QStringLiteral("Can not delete program item,Uninstall not be complete."));
  EXPECT_TRUE(fs::exists(install / "Tarnivo"));
  EXPECT_TRUE(fs::exists(run.OwnPath.parent_path() / "Uninstall.txt"));
}

TEST_F(Uninstaller, UnderAnotherNameItIsTheSecondRunInItsOwnFolder) {
  WriteFile(install / "Uninstall.txt", List());
  fs::copy_file(install / "Uninstall", install / "uninstall");
  AnsweredDesktop desktop;
  TForm1 form({install / "uninstall", {}, NoConverter});
  EXPECT_TRUE(form.SecondRun());
  EXPECT_TRUE(desktop.Boxes.empty());  // no question in the second run
  RunTimer(form);
  EXPECT_EQ(FilesBelow(install), (std::vector<std::string>{"Setup.ini", "link", "uninstall"}));
}
