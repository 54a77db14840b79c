// The uninstaller's two runs, in a home of the test's own: the question, the refusal while the
// converter runs, the copy into a private temporary folder, and the removal that keeps to the
// installation folder and the one launcher.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "answer_boxes.h"
#include "install_env.h"
#include "os/program_start.h"
#include "mount_namespace.h"
#include "os/own_program.h"
#include "test_app.h"
#include "uninstall_form.h"

namespace fs = std::filesystem;
using namespace install_test;
using uninstall::TForm1;
using uninstall::TUninstallRun;
using mount_namespace::InAMountNamespaceOfOurOwn;
using mount_namespace::RunAgainInAMountNamespace;

namespace {

std::vector<os::TProcessEntry> NoConverter() { return {{1, "init"}, {2, "Uninstall"}}; }

// Every box shown, for a failure message.
std::string BoxTexts(const AnsweredDesktop& desktop) {
  std::string texts = std::to_string(desktop.Boxes.size()) + " boxes";
  for (const ui::TMessageBoxRequest& box : desktop.Boxes) texts += "\n" + box.Text.toStdString();
  return texts;
}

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

  TUninstallRun FirstRun() { return {{install / "Uninstall"}, {}, NoConverter}; }

  // Runs the first run and returns the copy it started, as the second run sees itself.
  TUninstallRun CopyStarted(AnsweredDesktop& desktop) {
    TForm1 first(FirstRun());
    EXPECT_TRUE(first.Ended());
    EXPECT_EQ(desktop.Started.size(), 1u);
    if (desktop.Started.empty()) return {};
    return {{desktop.Started[0].Program}, desktop.Started[0].Arguments, NoConverter};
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
  TForm1 form({{install / "Uninstall"}, {}, os::ProcessSnapshot});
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
  ASSERT_FALSE(copy.Own.Path.empty());
  EXPECT_EQ(copy.Own.Path.filename(), "IrvelUtemp");
  fs::path folder = copy.Own.Path.parent_path();
  EXPECT_EQ(folder.parent_path(), home->Temp);
  struct stat st {};
  ASSERT_EQ(lstat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(ReadFile(copy.Own.Path), ReadFile(install / "Uninstall"));
  EXPECT_EQ(ReadFile(folder / "Uninstall.txt"), ReadFile(install / "Uninstall.txt"));
  EXPECT_EQ(copy.Arguments, std::vector<std::string>{fs::canonical(install).string()});
  EXPECT_EQ(desktop.Boxes.size(), 1u);  // only the question
}

TEST_F(Uninstaller, AFirstRunWithoutItsListReportsTheErrorAndStartsNothing) {
  AnsweredDesktop desktop;
  TForm1 form(FirstRun());
  EXPECT_TRUE(form.Ended());
  ASSERT_EQ(desktop.Boxes.size(), 2u);
  EXPECT_EQ(desktop.Boxes[1].Text, QStringLiteral("Uninstall error!\r") +
                                       QString::fromStdString((fs::canonical(install) / "Uninstall.txt").string()) +
                                       QStringLiteral(": it does not exist"));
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
  // The copy, the list's copy and their folder went as soon as the list was read.
  EXPECT_FALSE(fs::exists(run.Own.Path.parent_path()));
  EXPECT_TRUE(fs::is_empty(home->Temp));

  EXPECT_EQ(second.NotRemoved(), (std::vector<std::string>{outside, install.string() + "/../../outside/precious",
                                                           (install / "LibAV" / "escape" / "precious").string()}));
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
  EXPECT_TRUE(second.NotRemoved().empty());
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
  EXPECT_TRUE(second.NotRemoved().empty()) << second.NotRemoved().front();
  ASSERT_EQ(desktop.Boxes.size(), 2u);
  EXPECT_EQ(desktop.Boxes[1].Text, QStringLiteral("Tarnivo was successfully removed from your computer."));
}

// The copy and its private folder go as soon as the second run has read its list, however it
// ends; a copy that does not run from a private folder of the first run's making leaves its
// folder alone.
TEST_F(Uninstaller, TheCopyRemovesItsPrivateFolderWhenItEndsWhateverTheOutcome) {
  const struct {
    const char* outcome;
    std::string list;  // the list the copy finds beside itself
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
    WriteFile(install / "Uninstall.txt", List());
    setenv("XDG_DATA_HOME", home->Data.c_str(), 1);
    AnsweredDesktop desktop;
    TUninstallRun run = CopyStarted(desktop);
    ASSERT_FALSE(run.Own.Path.empty());
    WriteFile(run.Own.Path.parent_path() / "Uninstall.txt", c.list);
    {
      TForm1 second(run);
      EXPECT_EQ(second.ListBox1.empty() ? "" : second.ListBox1.front(), second.Aborted ? "" : "Pellimor Uninstall");
      EXPECT_FALSE(fs::exists(run.Own.Path.parent_path()));  // before anything waits on the user
      c.run(second);
      EXPECT_TRUE(second.Ended());
    }
    EXPECT_FALSE(fs::exists(run.Own.Path.parent_path()));
    EXPECT_TRUE(fs::is_empty(home->Temp));
  }

  // The temporary folder named otherwise by the time the copy runs (a link of another user's
  // pointed elsewhere, say) changes nothing: the copy judges the folder it is in by what it is,
  // and takes it away as usual.
  {
    SCOPED_TRACE("the temporary folder named otherwise since");
    const fs::path shared = home->Root / "shared", sharedLink = home->Root / "shared link";
    fs::create_directories(shared);
    fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
    fs::create_directory_symlink(shared, sharedLink);
    setenv("TMPDIR", sharedLink.c_str(), 1);
    WriteFile(install / "Uninstall", "bytes of Uninstall");
    fs::permissions(install / "Uninstall", fs::perms::owner_all);
    WriteFile(install / "Uninstall.txt", List());
    AnsweredDesktop desktop;
    TUninstallRun run = CopyStarted(desktop);
    ASSERT_EQ(run.Own.Path.parent_path().parent_path(), fs::canonical(shared));
    setenv("TMPDIR", home->Temp.c_str(), 1);
    {
      TForm1 second(run);
      ASSERT_FALSE(second.Aborted) << BoxTexts(desktop);
      RunTimer(second);
    }
    EXPECT_EQ(desktop.Boxes.back().Text, QString::fromUtf8(uninstall::SRemoved));
    EXPECT_TRUE(fs::is_empty(shared));
    fs::permissions(shared, fs::perms::owner_all);
  }

  // Not a private folder of the first run: open to others, reached through a link, or holding
  // something more. Whoever could have put the first two there could have put their list in them:
  // they are refused before a list is read, and nothing in them is touched. A private folder of
  // this user's in a folder no other user may change is one, wherever it is: its list is read.
  WriteFile(install / "Uninstall", "bytes of Uninstall");
  fs::permissions(install / "Uninstall", fs::perms::owner_all);
  WriteFile(install / "Uninstall.txt", List());
  fs::path elsewhere = home->Root / "Tarnivo-abcdef";
  fs::path open = home->Temp / "Tarnivo-ghijkl";
  for (const fs::path& folder : {elsewhere, open}) {
    fs::create_directories(folder);
    WriteFile(folder / "Uninstall.txt", "no marker\r\n");
    WriteFile(folder / "IrvelUtemp", "copy");
  }
  fs::permissions(elsewhere, fs::perms::owner_all);
  fs::permissions(open, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  AnsweredDesktop desktop;
  TUninstallRun crowded = CopyStarted(desktop);
  ASSERT_FALSE(crowded.Own.Path.empty());
  WriteFile(crowded.Own.Path.parent_path() / "Uninstall.txt", "no marker\r\n");
  WriteFile(crowded.Own.Path.parent_path() / "someone else's", "x");
  // A copy named through a link: whoever owns the link may point it at a folder of theirs.
  AnsweredDesktop linkDesktop;
  TUninstallRun linked = CopyStarted(linkDesktop);
  ASSERT_FALSE(linked.Own.Path.empty());
  const fs::path tempLink = home->Root / "temp link";
  fs::create_directory_symlink(home->Temp, tempLink);
  const fs::path throughLink = tempLink / linked.Own.Path.parent_path().filename() / "IrvelUtemp";
  const struct {
    fs::path program;
    const char* refusal;  // null: the list is read
  } copies[] = {
      {elsewhere / "IrvelUtemp", nullptr},
      {open / "IrvelUtemp", "it is not closed to other users"},
      {throughLink, "its path passes through a link"},
      {crowded.Own.Path, nullptr},
  };
  for (const auto& c : copies) {
    SCOPED_TRACE(c.program);
    AnsweredDesktop answers;
    TForm1 second({{c.program}, {install.string()}, NoConverter});
    EXPECT_TRUE(second.Aborted);
    ASSERT_EQ(answers.Boxes.size(), 1u) << BoxTexts(answers);
    EXPECT_EQ(answers.Boxes[0].Text.startsWith(QStringLiteral("Uninstall error!\r") +
                                               QString::fromStdString(c.program.parent_path().string()) +
                                               QString::fromUtf8(c.refusal ? ": " : "/Uninstall.txt: ")),
              true)
        << answers.Boxes[0].Text.toStdString();
    if (c.refusal) {
      EXPECT_TRUE(answers.Boxes[0].Text.endsWith(QString::fromUtf8(c.refusal))) << answers.Boxes[0].Text.toStdString();
    }
  }
  EXPECT_FALSE(fs::exists(elsewhere));
  EXPECT_EQ(FilesBelow(open), (std::vector<std::string>{"IrvelUtemp", "Uninstall.txt"}));
  EXPECT_EQ(FilesBelow(linked.Own.Path.parent_path()), (std::vector<std::string>{"IrvelUtemp", "Uninstall.txt"}));
  EXPECT_EQ(FilesBelow(crowded.Own.Path.parent_path()), std::vector<std::string>{"someone else's"});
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

// The copy finds a list beside itself that is no install list (the first run checks the same).
TEST_F(Uninstaller, AnUnusableListIsAnErrorAndItsCopyIsRemoved) {
  const struct {
    std::string list;
    const char* why;
  } cases[] = {
      {"", "it is empty"},
      {"Pellimor Uninstall \r\n/x\r\n", "its first line is not the install list's marker"},
      {"\r\nPellimor Uninstall\r\n", "its first line is not the install list's marker"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    WriteFile(install / "Uninstall.txt", List());
    AnsweredDesktop desktop;
    TUninstallRun run = CopyStarted(desktop);
    ASSERT_FALSE(run.Own.Path.empty());
    WriteFile(run.Own.Path.parent_path() / "Uninstall.txt", c.list);
    TForm1 second(run);
    EXPECT_TRUE(second.Aborted);
    EXPECT_TRUE(second.Ended());  // the program does not wait on a window that has nothing to do
    ASSERT_EQ(desktop.Boxes.size(), 2u);
    EXPECT_EQ(desktop.Boxes[1].Text, QStringLiteral("Uninstall error!\r") +
                                         QString::fromStdString((run.Own.Path.parent_path() / "Uninstall.txt").string()) +
                                         QStringLiteral(": ") + QString::fromUtf8(c.why));
    EXPECT_FALSE(fs::exists(run.Own.Path.parent_path() / "Uninstall.txt"));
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
  // The list's copy went with the copy's folder, as soon as the list was read.
  EXPECT_FALSE(fs::exists(run.Own.Path.parent_path()));
}

TEST_F(Uninstaller, UnderAnotherNameItIsTheSecondRunInItsOwnFolder) {
  WriteFile(install / "Uninstall.txt", List());
  fs::copy_file(install / "Uninstall", install / "uninstall");
  AnsweredDesktop desktop;
  TForm1 form({{install / "uninstall"}, {}, NoConverter});
  EXPECT_TRUE(form.SecondRun());
  EXPECT_TRUE(desktop.Boxes.empty());  // no question in the second run
  RunTimer(form);
  EXPECT_EQ(FilesBelow(install), (std::vector<std::string>{"Setup.ini", "link", "uninstall"}));
}

namespace {

// Runs action, and ends the whole test program when it has not come back within a bound far beyond
// any real run: a read that waits on a pipe for ever fails the test rather than hanging it.
void WithWatchdog(const std::function<void()>& action) {
  std::mutex lock;
  std::condition_variable changed;
  bool done = false;
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> held(lock);
    if (!changed.wait_for(held, std::chrono::seconds(60), [&] { return done; })) {
      std::fprintf(stderr, "The uninstaller did not come back: it waits for ever.\n");
      std::_Exit(1);
    }
  });
  action();
  {
    std::lock_guard<std::mutex> held(lock);
    done = true;
  }
  changed.notify_one();
  watchdog.join();
}

}  // namespace

// An install list that is not a plain file of its own is not read: a pipe would hold the
// uninstaller for ever, a link to /dev/zero would fill its memory until it aborts, and a link, or a
// list far larger than any the setup writes, may name what it likes. Both runs say which list they
// refused and why, and nothing is removed or started.
TEST_F(Uninstaller, AListThatIsNotAPlainFileOfItsOwnIsRefusedByBothRuns) {
  const fs::path path = install / "Uninstall.txt";
  const fs::path elsewhere = home->Root / "outside" / "Uninstall.txt";
  WriteFile(elsewhere, List());
  std::string large = List();
  while (large.size() <= (std::size_t{2} << 20)) large += (install / "LibAV" / std::string(200, 'x')).string() + "\r\n";
  fs::copy_file(install / "Uninstall", install / "uninstall");
  const struct {
    const char* name;
    std::function<void()> make;
    const char* why;
  } cases[] = {
      {"a link to a list elsewhere", [&] { fs::create_symlink(elsewhere, path); }, "it is a link"},
      {"a list of 2 MiB", [&] { WriteFile(path, large); }, "it is larger than any install list"},
      {"an empty file", [&] { WriteFile(path, ""); }, "it is empty"},
      {"a named pipe", [&] { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << std::strerror(errno); }, "it is not a regular file"},
      {"a link to /dev/zero", [&] { fs::create_symlink("/dev/zero", path); }, "it is a link"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool firstRun : {true, false}) {
      SCOPED_TRACE(firstRun ? "first run" : "second run, in its own folder");
      fs::remove(path);
      c.make();
      AnsweredDesktop desktop;
      bool ended = false;
      WithWatchdog([&] {
        TForm1 form(firstRun ? FirstRun() : TUninstallRun{{install / "uninstall"}, {}, NoConverter});
        ended = form.Ended();
        form.Show();
        form.Timer1Timer();  // refused: nothing happens
      });
      EXPECT_TRUE(ended);
      ASSERT_EQ(desktop.Boxes.size(), firstRun ? 2u : 1u);
      const fs::path named = firstRun ? fs::canonical(install) / "Uninstall.txt" : path;
      EXPECT_EQ(desktop.Boxes.back().Text, QStringLiteral("Uninstall error!\r") + QString::fromStdString(named.string()) +
                                               QStringLiteral(": ") + QString::fromUtf8(c.why));
      EXPECT_TRUE(desktop.Started.empty());
      EXPECT_TRUE(fs::is_empty(home->Temp));
      for (const std::string& f : listed) EXPECT_TRUE(fs::exists(install / f)) << f;
      EXPECT_TRUE(fs::exists(home->Desktop / "Tarnivo.desktop"));
      EXPECT_EQ(ReadFile(elsewhere), List());
    }
  }
}

// The removal pauses after a file it took away, which paces its progress; a line that takes
// nothing away (outside the folder, already gone) costs no pause, so a list of a hundred thousand
// such lines does not hold the window for a quarter of an hour.
TEST_F(Uninstaller, OnlyAFileTakenAwayPausesTheRemoval) {
  std::vector<std::string> nothing;
  for (int i = 0; i < 500; ++i) {
    nothing.push_back((home->Root / "outside" / "precious").string());
    nothing.push_back((install / "LibAV" / ("gone " + std::to_string(i))).string());
  }
  WriteFile(install / "Uninstall.txt", List(nothing));
  AnsweredDesktop desktop;
  TUninstallRun run = CopyStarted(desktop);
  std::vector<int> pauses;
  run.Pause = [&](int milliseconds) { pauses.push_back(milliseconds); };
  TForm1 second(run);
  RunTimer(second);
  // 200 ms with the window shown before the first removal, then 10 ms after each of the listed
  // files, the launcher and the list.
  std::vector<int> expected{200};
  expected.insert(expected.end(), listed.size() + 2, 10);
  EXPECT_EQ(pauses, expected);
  EXPECT_EQ(second.NotRemoved().size(), 500u);
  EXPECT_EQ(FilesBelow(install), (std::vector<std::string>{"Setup.ini", "link"}));
}

// The first run copies the program that runs, read through the kernel's own link to it, not the
// file that now stands at its name (renamed over it by whoever may write the folder).
TEST_F(Uninstaller, TheCopyHoldsTheRunningProgramNotTheFileAtItsName) {
  WriteFile(install / "Uninstall.txt", List());
  static char name[] = "Uninstall";
  static char* argv[] = {name, nullptr};
  TUninstallRun run = uninstall::CurrentRun(1, argv);  // this test program, as the kernel runs it
  run.Own.Path = install / "Uninstall";
  run.Processes = NoConverter;
  AnsweredDesktop desktop;
  TForm1 first(run);
  ASSERT_EQ(desktop.Started.size(), 1u);
  const std::string copy = ReadFile(desktop.Started[0].Program);
  EXPECT_TRUE(copy == ReadFile("/proc/self/exe")) << copy.size() << " bytes copied";
}

// Without /proc (an empty one mounted over it, as in a bare container) the kernel's link to the
// program cannot be read: the program is the file the kernel was asked to run by its full path,
// however the shell found it and whatever first argument it gave, and that file is copied; never a
// file of the name in the working folder, nor another installation that PATH holds. A relative
// start names a file from a working folder that may have been moved since: it is refused. The mount is made in a mount
// namespace of the test's own: the test runs itself again under unshare. The runs are made by a
// probe that finds its own file as the uninstaller does, installed as the uninstaller.
TEST_F(Uninstaller, WithoutProcTheFirstRunCopiesTheProgramTheKernelRan) {
  if (!std::getenv("TARNIVO_NO_PROC_NAMESPACE")) return RunAgainInAMountNamespace("TARNIVO_NO_PROC_NAMESPACE");

  // Inside the namespace, checked before anything is mounted. /proc comes back before the test
  // ends: the sanitizers read it at exit.
  if (std::string why; !InAMountNamespaceOfOurOwn(why)) GTEST_FAIL() << "nothing is mounted: " << why;
  const std::string probe = ReadFile(TARNIVO_OWN_PROGRAM_PROBE);
  ASSERT_FALSE(probe.empty());
  WriteFile(install / "Uninstall", probe);
  fs::permissions(install / "Uninstall", fs::perms::owner_all);
  WriteFile(install / "Uninstall.txt", List());
  // Another installation of the same user, and another user's folder: a program named Uninstall
  // and a list that names nothing.
  const fs::path other = home->Root / "Other" / "Tarnivo";
  WriteFile(other / "Uninstall", probe);
  fs::permissions(other / "Uninstall", fs::perms::owner_all);
  const std::string otherList = "Pellimor Uninstall\r\n" + (other / "Uninstall").string() + "\r\n";
  WriteFile(other / "Uninstall.txt", otherList);
  const fs::path decoy = home->Root / "decoy";
  WriteFile(decoy / "Uninstall", "#!/bin/sh\necho decoy\n");
  fs::permissions(decoy / "Uninstall", fs::perms::owner_all);
  WriteFile(decoy / "Uninstall.txt", "Pellimor Uninstall\r\n");
  fs::create_directories(home->Root / "links");
  fs::create_symlink(install / "Uninstall", home->Root / "links" / "Uninstall");
  fs::create_directory_symlink(install, home->Root / "linked");
  const fs::path program = fs::canonical(install / "Uninstall");
  const std::string cwd = fs::current_path().string();
  const fs::path report = home->Root / "report";
  const std::string shellVariables = "INSTALL=" + Quoted(install) + " OTHER=" + Quoted(other) +
                                     " LINKS=" + Quoted(home->Root / "links") + " LINKED=" + Quoted(home->Root / "linked") +
                                     " REPORT=" + Quoted(report);
  const mount_namespace::TEmptyProc proc;
  if (!proc.Mounted()) GTEST_SKIP() << "no empty /proc can be mounted here: " << proc.Why();

  // What the probe says of itself: its file, where its bytes are read and why the file is not known.
  const auto reported = [](const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    lines.resize(3);
    return lines;
  };
  const struct {
    const char* name;
    fs::path working;
    const char* start;   // as bash runs it
    const char* shown;   // null: the program is known; else the name the refusal gives
  } cases[] = {
      {"a full path", decoy, R"(exec "$INSTALL/Uninstall" "$REPORT")", nullptr},
      {"a bare name on PATH", decoy, R"(PATH="/nonexistent:$INSTALL:$PATH"; exec Uninstall "$REPORT")", nullptr},
      {"another name, another installation on PATH", decoy,
       R"(PATH="$OTHER:$PATH"; exec -a Uninstall "$INSTALL/Uninstall" "$REPORT")", nullptr},
      {"a PATH entry holding a link to the program", decoy, R"(PATH="$LINKS:$PATH"; exec Uninstall "$REPORT")", nullptr},
      {"a PATH entry that is a link to its folder", decoy, R"(PATH="$LINKED:$PATH"; exec Uninstall "$REPORT")", nullptr},
      // bash's exec gives the kernel a full path for a relative one, from its working folder (a
      // command typed at its prompt passes the relative path on, as sh does).
      {"a relative path, made full by bash", home->Root, R"(exec "My Programs/Tarnivo/Uninstall" "$REPORT")", nullptr},
      {"a relative PATH entry, made full by bash", home->Root,
       R"(PATH="My Programs/Tarnivo:$PATH"; exec Uninstall "$REPORT")", nullptr},
      {"a relative path typed at bash's prompt", home->Root, R"("My Programs/Tarnivo/Uninstall" "$REPORT"; :)",
       "My Programs/Tarnivo/Uninstall"},
      {"a relative path, as sh passes it on", home->Root,
       R"(exec sh -c 'exec "My Programs/Tarnivo/Uninstall" "$0"' "$REPORT")", "My Programs/Tarnivo/Uninstall"},
      {"a relative PATH entry, as env finds it", home->Root, R"(PATH="My Programs/Tarnivo:$PATH" exec env Uninstall "$REPORT")",
       "My Programs/Tarnivo/Uninstall"},
  };
  fs::path copy;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(report);
    std::string output;
    ASSERT_EQ(RunCommand("cd " + Quoted(c.working) + " && " + shellVariables + " bash -c " + Quoted(c.start), &output),
              0)
        << output;
    const std::vector<std::string> own = reported(ReadFile(report));
    EXPECT_EQ(own[0], c.shown ? std::string(c.shown) : program.string()) << output;
    EXPECT_EQ(own[1], "") << "no /proc/self/exe to read";
    EXPECT_EQ(own[2], c.shown ? os::kOwnProgramUnknown : "");
    TUninstallRun run{{own[0], {}, own[2]}, {}, NoConverter};
    AnsweredDesktop desktop;
    {
      TForm1 first(run);
      EXPECT_TRUE(first.Ended());
    }
    if (c.shown) {
      // The question, then the refusal; nothing is copied or started.
      ASSERT_EQ(desktop.Boxes.size(), 2u) << BoxTexts(desktop);
      EXPECT_EQ(desktop.Boxes[1].Text, QStringLiteral("Uninstall error!\r") + QString::fromUtf8(c.shown) +
                                           QStringLiteral(": its own program cannot be found without /proc"));
      EXPECT_TRUE(desktop.Started.empty());
      continue;
    }
    ASSERT_EQ(desktop.Boxes.size(), 1u) << BoxTexts(desktop);  // only the question
    ASSERT_EQ(desktop.Started.size(), 1u);
    EXPECT_EQ(ReadFile(desktop.Started[0].Program), probe);
    EXPECT_EQ(ReadFile(desktop.Started[0].Program.parent_path() / "Uninstall.txt"), List());
    copy = desktop.Started[0].Program;
  }
  EXPECT_EQ(ReadFile(other / "Uninstall.txt"), otherList);

  // Starts the probe in file through its descriptor (fexecve), with name as its first argument, as
  // the first run starts its copy; what it says of itself.
  const auto startedThroughDescriptor = [&](const fs::path& file, const fs::path& name) {
    fs::remove(report);
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    EXPECT_TRUE(os::SpawnDetached({name, {report.string()}, fd}));
    if (fd >= 0) close(fd);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!fs::exists(report) && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return reported(ReadFile(report));
  };

  // Started through a descriptor of this installation's program under the name of another's, the
  // program is not known: only the uninstaller's own copy is believed to be what its first argument
  // names. Neither installation is touched.
  {
    SCOPED_TRACE("this program started through its descriptor, named as another installation's");
    const std::vector<std::string> own = startedThroughDescriptor(program, other / "Uninstall");
    EXPECT_EQ(own[0], (other / "Uninstall").string());
    EXPECT_EQ(own[2], os::kOwnProgramUnknown);
    AnsweredDesktop desktop;
    {
      TForm1 first({{own[0], {}, own[2]}, {}, NoConverter});
      EXPECT_TRUE(first.Ended());
    }
    ASSERT_EQ(desktop.Boxes.size(), 2u) << BoxTexts(desktop);
    EXPECT_EQ(desktop.Boxes[1].Text, QStringLiteral("Uninstall error!\r") + QString::fromStdString(own[0]) +
                                         QStringLiteral(": its own program cannot be found without /proc"));
    EXPECT_TRUE(desktop.Started.empty());
    EXPECT_EQ(ReadFile(other / "Uninstall.txt"), otherList);
    EXPECT_EQ(ReadFile(install / "Uninstall.txt"), List());
  }

  // The copy of the last run, started as the first run starts it, through its descriptor: it is
  // the file its start named, and it finds the list beside it and removes the installation.
  {
    SCOPED_TRACE("the copy, started through its descriptor");
    const std::vector<std::string> own = startedThroughDescriptor(copy, copy);
    EXPECT_EQ(own[0], fs::canonical(copy).string());
    EXPECT_EQ(own[2], "");
    AnsweredDesktop desktop;
    TForm1 second({{own[0], {}, own[2]}, {install.string()}, NoConverter});
    ASSERT_TRUE(second.SecondRun());
    ASSERT_FALSE(second.Aborted) << BoxTexts(desktop);
    RunTimer(second);
    ASSERT_FALSE(desktop.Boxes.empty());
    EXPECT_EQ(desktop.Boxes.back().Text, QString::fromUtf8(uninstall::SRemoved));
    EXPECT_FALSE(fs::exists(install / "Uninstall"));
    EXPECT_FALSE(fs::exists(copy));
  }

  // Where the kernel recorded no path (or one that names nothing now), neither run knows its
  // program: the first refuses after its question, and the second reads and deletes no list, not
  // even one in the working folder.
  const struct {
    const char* name;
    const char* startedAs;
    bool second;
    QString text;
  } unknown[] = {
      {"the first run", "Uninstall", false,
       QStringLiteral("Uninstall error!\rUninstall: its own program cannot be found without /proc")},
      {"the second run", "IrvelUtemp", true,
       QStringLiteral("Uninstall error!\rIrvelUtemp: its own program cannot be found without /proc")},
  };
  for (const auto& c : unknown) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(chdir(decoy.c_str()), 0);
    const os::TOwnProgram own = os::ProgramExecuted(nullptr, c.startedAs);
    TUninstallRun run{own, {}, NoConverter};
    AnsweredDesktop desktop;
    {
      TForm1 form(run);
      EXPECT_EQ(form.SecondRun(), c.second);
      EXPECT_TRUE(form.Ended());
    }
    ASSERT_EQ(chdir(cwd.c_str()), 0);
    EXPECT_TRUE(desktop.Started.empty());
    ASSERT_EQ(desktop.Boxes.size(), c.second ? 1u : 2u) << BoxTexts(desktop);  // the question first
    EXPECT_EQ(desktop.Boxes.back().Text, c.text);
    EXPECT_EQ(ReadFile(decoy / "Uninstall.txt"), "Pellimor Uninstall\r\n");
  }
}

// Names are bytes to the system: a listed name, the installation folder and the temporary folder
// named in Latin-1 ("caf" and an e acute) are found and taken away as the list names them, and the
// closing message is the success message.
TEST_F(Uninstaller, NamesThatAreNotUtf8AreRemovedAsTheListNamesThem) {
  const struct {
    const char* what;
    bool latin1Folders;
  } cases[] = {
      {"a listed name", false},
      {"the installation and temporary folders too", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.latin1Folders) {
      const fs::path temp = home->Root / "tmp\xE9";
      fs::create_directories(temp);
      setenv("TMPDIR", temp.c_str(), 1);
      install = home->Root / "Logiciels\xE9" / "Tarnivo";
    }
    fs::create_directories(install / "LibAV");
    for (const std::string& f : listed) WriteFile(install / f, "bytes of " + f);
    fs::permissions(install / "Uninstall", fs::perms::owner_all);
    WriteFile(home->Desktop / "Tarnivo.desktop", "[Desktop Entry]\n");
    WriteFile(install / "caf\xE9.txt", "listed in Latin-1");
    WriteFile(install / "Uninstall.txt", List({(install / "caf\xE9.txt").string()}));

    AnsweredDesktop desktop;
    TForm1 second(CopyStarted(desktop));
    ASSERT_FALSE(second.Aborted);
    RunTimer(second);
    EXPECT_TRUE(second.NotRemoved().empty()) << second.NotRemoved().front();
    ASSERT_EQ(desktop.Boxes.size(), 2u);
    EXPECT_EQ(desktop.Boxes[1].Text, QString::fromUtf8(uninstall::SRemoved));
    EXPECT_FALSE(fs::exists(install / "caf\xE9.txt"));
    EXPECT_FALSE(fs::exists(install / "Uninstall"));
    EXPECT_FALSE(fs::exists(home->Desktop / "Tarnivo.desktop"));
  }
}

// Where no listed file could be taken away, the closing report does not claim a removal; where
// some were, it keeps its "removed, but" text. Files already gone count for neither.
TEST_F(Uninstaller, TheReportSaysTarnivoWasNotRemovedWhenNoListedFileWasRemoved) {
  const std::string outside = (home->Root / "outside" / "precious").string();
  const std::string escape = (install / "LibAV" / "escape" / "precious").string();
  const std::string gone = (install / "LibAV" / "gone.so").string();
  const struct {
    const char* name;
    std::string list;
    const char* text;
    ui::TMsgIcon icon;
  } cases[] = {
      {"nothing removable", "Pellimor Uninstall\r\n" + outside + "\r\n" + escape + "\r\n" + gone + "\r\n",
       uninstall::SNothingRemoved, ui::TMsgIcon::Error},
      {"some removed", List({outside, escape}), uninstall::SNotAllRemoved, ui::TMsgIcon::Warning},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(install / "Uninstall.txt", c.list);
    AnsweredDesktop desktop;
    TForm1 second(CopyStarted(desktop));
    RunTimer(second);
    ASSERT_EQ(desktop.Boxes.size(), 2u);
    EXPECT_EQ(desktop.Boxes[1].Text, QString::fromUtf8(c.text) + QStringLiteral("\r") + QString::fromStdString(outside) +
                                         QStringLiteral("\r") + QString::fromStdString(escape));
    EXPECT_EQ(desktop.Boxes[1].Caption, QStringLiteral("Tip"));
    EXPECT_EQ(desktop.Boxes[1].Icon, c.icon);
    EXPECT_EQ(ReadFile(outside), "keep me");
  }
  EXPECT_EQ(FilesBelow(install), (std::vector<std::string>{"Setup.ini", "link"}));
}

// A folder whose name holds a line break cannot be written as one list line: each of its paths
// comes back as a line up to the break and a relative rest. The rest is not taken for a file
// that is already gone: it is named in the report, which does not claim a removal, and the files
// stay.
TEST_F(Uninstaller, ALineCutFromAPathByALineBreakIsReportedAndNotTakenForGone) {
  const fs::path cut = home->Root / "c\nd" / "Tarnivo";
  for (const char* f : {"Tarnivo", "Uninstall"}) WriteFile(cut / f, std::string("bytes of ") + f);
  fs::permissions(cut / "Uninstall", fs::perms::owner_all);
  // The list as a setup that did not refuse such a folder wrote it.
  std::string list = "Pellimor Uninstall\r\n";
  for (const char* f : {"Tarnivo", "Uninstall", "Uninstall.txt"}) list += (cut / f).string() + "\r\n";
  WriteFile(cut / "Uninstall.txt", list);
  install = cut;
  AnsweredDesktop desktop;
  TForm1 second(CopyStarted(desktop));
  RunTimer(second);
  EXPECT_EQ(second.NotRemoved(), (std::vector<std::string>{"d/Tarnivo/Tarnivo", "d/Tarnivo/Uninstall", "d/Tarnivo/Uninstall.txt"}));
  ASSERT_EQ(desktop.Boxes.size(), 2u) << BoxTexts(desktop);
  EXPECT_EQ(desktop.Boxes[1].Text, QString::fromUtf8(uninstall::SNothingRemoved) +
                                       QStringLiteral("\rd/Tarnivo/Tarnivo\rd/Tarnivo/Uninstall\rd/Tarnivo/Uninstall.txt"));
  EXPECT_EQ(FilesBelow(cut), (std::vector<std::string>{"Tarnivo", "Uninstall", "Uninstall.txt"}));
}

namespace {

// The process of a started copy of the uninstaller that works on this installation.
pid_t CopyProcess(const fs::path& installFolder) {
  for (const os::TProcessEntry& p : os::ProcessSnapshot()) {
    if (p.ExeFile != uninstall::kTempCopyName) continue;
    const std::string cmdline = ReadFile("/proc/" + std::to_string(p.Pid) + "/cmdline");
    const std::size_t first = cmdline.find('\0');
    if (first != std::string::npos && cmdline.compare(first + 1, std::string::npos, installFolder.string() + '\0') == 0)
      return p.Pid;
  }
  return 0;
}

// Asleep in a wait for events that may last (an event loop with nothing to do, such as that of a
// message box up), as the kernel tells it; false while it runs, sleeps or polls without waiting.
bool WaitsForEvents(pid_t pid) {
  std::istringstream call(ReadFile("/proc/" + std::to_string(pid) + "/syscall"));
  long number = -1;
  std::string fds, count, timeout;
  if (!(call >> number >> fds >> count >> timeout)) return false;  // "running", or not readable
#ifdef SYS_poll
  if (number == SYS_poll) return timeout != "0x0";
#endif
  return number == SYS_ppoll;
}

// Gone, or ended and waiting for init to take its exit status.
bool Ended(pid_t pid) {
  const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t close = stat.rfind(')');
  return stat.empty() || (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z');
}

}  // namespace

// The real uninstaller's copy, ended by a signal (as at logout) while it waits, on its timer or
// with its closing message up, leaves nothing in the temporary folder.
TEST_F(Uninstaller, ASignalToTheWaitingCopyLeavesNothingInTheTemporaryFolder) {
  const struct {
    const char* name;
    bool waitForRemoval;  // signalled once the files are gone, while the closing message is up
  } cases[] = {{"waiting on its timer", false}, {"closing message up", true}};
  setenv("QT_QPA_PLATFORM", "offscreen", 1);  // the copy's own windows
  // A session's runtime folder, where Qt keeps its own files: else Qt makes one in TMPDIR.
  const fs::path runtime = home->Root / "run";
  fs::create_directories(runtime);
  fs::permissions(runtime, fs::perms::owner_all);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::copy_file(fs::path(TARNIVO_PROGRAM_DIR) / "Uninstall", install / "Uninstall", fs::copy_options::overwrite_existing);
    for (const std::string& f : listed)
      if (!fs::exists(install / f)) WriteFile(install / f, "bytes of " + f);
    WriteFile(install / "Uninstall.txt", List());
    ui::SetMessageBoxAnswerer([](const ui::TMessageBoxRequest&) { return int(mrYes); });
    {
      TForm1 first(FirstRun());  // starts the real copy
      EXPECT_TRUE(first.Ended());
    }
    ui::SetMessageBoxAnswerer({});
    pid_t pid = 0;
    ASSERT_TRUE(WaitUntil([&] { return (pid = CopyProcess(fs::canonical(install))) != 0; }));
    // A copy that a failed check leaves waiting on its message is ended all the same.
    const std::unique_ptr<void, std::function<void(void*)>> endCopy(&pid, [&](void*) {
      if (!Ended(pid)) kill(pid, SIGKILL);
    });
    // The copy has read its list once its folder is gone.
    ASSERT_TRUE(WaitUntil([&] { return fs::is_empty(home->Temp); })) << FilesBelow(home->Temp).size();
    if (c.waitForRemoval) {
      if (ReadFile("/proc/" + std::to_string(pid) + "/syscall").empty())
        GTEST_SKIP() << "the kernel does not tell this test where the copy waits (/proc/" << pid << "/syscall)";
      // The list is its own last line: once it is gone and the copy waits for events, the closing
      // message is up.
      ASSERT_TRUE(WaitUntil([&] { return !fs::exists(install / "Uninstall.txt") && WaitsForEvents(pid); }));
    }
    EXPECT_FALSE(Ended(pid));
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    EXPECT_TRUE(WaitUntil([&] { return Ended(pid); }));
    EXPECT_TRUE(fs::is_empty(home->Temp)) << FilesBelow(home->Temp).front();
    EXPECT_EQ(fs::exists(install / "Tarnivo"), !c.waitForRemoval);
  }
}

namespace {

struct BoxPlace {
  QRect Box;
  QRect Screen;
};

// Runs action with the real message boxes and records where each one opens; a question is
// answered Yes, a message closed.
std::vector<BoxPlace> PlacesOfBoxes(const std::function<void()>& action) {
  std::vector<BoxPlace> places;
  QTimer watch;
  watch.setInterval(20);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    places.push_back({box->frameGeometry(), box->screen()->availableGeometry()});
    if (QAbstractButton* yes = box->button(QMessageBox::Yes))
      yes->click();
    else
      box->close();
  });
  watch.start();
  action();
  return places;
}

}  // namespace

// The boxes that open before the window is shown, the first run's question and its error and
// the copy's report of an unusable list, are centred on the screen, not on the hidden window in
// the corner.
TEST_F(Uninstaller, TheBoxesOfTheHiddenWindowOpenInTheMiddleOfTheScreen) {
  std::vector<BoxPlace> places = PlacesOfBoxes([&] {
    TForm1 first(FirstRun());  // no list: the question, then "Uninstall error!"
    WriteFile(install / "Uninstall.txt", "not a list\r\n");
    TForm1 second({{install / "uninstall"}, {}, NoConverter});
  });
  ASSERT_EQ(places.size(), 3u);
  for (const BoxPlace& p : places) {
    SCOPED_TRACE(testing::Message() << "box at " << p.Box.x() << "," << p.Box.y() << " " << p.Box.width() << "x"
                                    << p.Box.height());
    EXPECT_LE(std::abs(p.Box.center().x() - p.Screen.center().x()), 2);
    EXPECT_LE(std::abs(p.Box.center().y() - p.Screen.center().y()), 2);
  }
}

// The window opens in the middle of the screen, and so do the refusal while the converter runs and
// the closing report, which open in the middle of the window.
TEST_F(Uninstaller, TheWindowAndTheBoxesItOwnsOpenInTheMiddleOfTheScreen) {
  WriteFile(install / "Uninstall.txt", List());
  const auto converter = [] { return std::vector<os::TProcessEntry>{{1, "init"}, {7, "Tarnivo"}}; };
  std::vector<BoxPlace> places;
  std::vector<QRect> windows;
  places = PlacesOfBoxes([&] {
    TForm1 refusing({{install / "Uninstall"}, {}, converter});
    refusing.Show();
    windows.push_back(refusing.frameGeometry());
    refusing.Timer1Timer();
    fs::copy_file(install / "Uninstall", install / "uninstall");
    TForm1 removing({{install / "uninstall"}, {}, NoConverter});
    removing.Show();
    windows.push_back(removing.frameGeometry());
    removing.Timer1Timer();
  });
  // The question, the refusal; the closing report.
  ASSERT_EQ(places.size(), 3u);
  const QRect screen = places[0].Screen;
  for (const QRect& w : windows) {
    SCOPED_TRACE(testing::Message() << "window at " << w.x() << "," << w.y() << " " << w.width() << "x" << w.height());
    EXPECT_LE(std::abs(w.center().x() - screen.center().x()), 2);
    EXPECT_LE(std::abs(w.center().y() - screen.center().y()), 2);
  }
  // Each box over the middle of its owner, which is the middle of the screen.
  for (const BoxPlace& p : places) {
    SCOPED_TRACE(testing::Message() << "box at " << p.Box.x() << "," << p.Box.y() << " " << p.Box.width() << "x"
                                    << p.Box.height());
    EXPECT_LE(std::abs(p.Box.center().x() - p.Screen.center().x()), 2);
    EXPECT_LE(std::abs(p.Box.center().y() - p.Screen.center().y()), 2);
  }
}

// A temporary folder that forbids running programs (mounted noexec) does not stop the uninstall:
// the copy is made and started in the session's runtime folder or the user's cache folder, and
// only where none allows it does the error say why. The mounts are made in a mount namespace of
// the test's own: the test runs itself again under unshare.
TEST_F(Uninstaller, ANoexecTemporaryFolderStartsTheCopyFromAnotherFolderOfTheUsers) {
  if (!std::getenv("TARNIVO_NOEXEC_NAMESPACE")) return RunAgainInAMountNamespace("TARNIVO_NOEXEC_NAMESPACE");

  // Inside the namespace, checked before anything is mounted.
  if (std::string why; !InAMountNamespaceOfOurOwn(why)) GTEST_FAIL() << "nothing is mounted: " << why;
  const fs::path marker = home->Root / "started";
  // Started through its descriptor, the script is read as /dev/fd/N: the file it names is the copy.
  const std::string script = "#!/bin/sh\nreadlink -f \"$0\" > " + Quoted(marker) + "\n";
  const auto noexec = [](const fs::path& folder) {
    fs::create_directories(folder);
    return mount("tmpfs", folder.c_str(), "tmpfs", MS_NOEXEC | MS_NOSUID | MS_NODEV, "mode=0700") == 0;
  };
  const struct {
    const char* name;
    bool runtimeNoexec, cacheNoexec;
    int started;  // 0: the runtime folder, 1: the cache folder, -1: none
  } cases[] = {
      {"runtime folder", false, false, 0},
      {"cache folder, made", true, false, 1},
      {"none", true, true, -1},
  };
  int i = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path root = home->Root / ("case " + std::to_string(i++));
    const fs::path temp = root / "tmp", runtime = root / "run", cache = root / "home" / ".cache";
    if (!noexec(temp)) GTEST_SKIP() << "a noexec tmpfs cannot be mounted here: " << std::strerror(errno);
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    if (c.runtimeNoexec) {
      ASSERT_TRUE(noexec(runtime));
    }
    if (c.cacheNoexec) {
      ASSERT_TRUE(noexec(cache));
    }
    setenv("TMPDIR", temp.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("HOME", (root / "home").c_str(), 1);
    unsetenv("XDG_CACHE_HOME");
    WriteFile(install / "Uninstall", script);
    fs::permissions(install / "Uninstall", fs::perms::owner_all);
    WriteFile(install / "Uninstall.txt", List());
    fs::remove(marker);

    std::vector<ui::TMessageBoxRequest> boxes;
    ui::SetMessageBoxAnswerer([&](const ui::TMessageBoxRequest& r) {
      boxes.push_back(r);
      return int(mrYes);
    });
    {
      TForm1 first(FirstRun());
      EXPECT_TRUE(first.Ended());
    }
    ui::SetMessageBoxAnswerer({});
    EXPECT_TRUE(fs::is_empty(temp));
    if (c.started < 0) {
      ASSERT_EQ(boxes.size(), 2u);
      const QString expected = QStringLiteral("Uninstall error!\rThe uninstaller could not start its copy in any of these folders:\r") +
                               QString::fromStdString(temp.string()) + QStringLiteral(": programs may not be started in this folder\r") +
                               QString::fromStdString(runtime.string()) + QStringLiteral(": programs may not be started in this folder\r") +
                               QString::fromStdString(cache.string()) + QStringLiteral(": programs may not be started in this folder");
      EXPECT_EQ(boxes[1].Text, expected);
      EXPECT_TRUE(fs::is_empty(runtime));
      EXPECT_TRUE(fs::is_empty(cache));
      EXPECT_FALSE(fs::exists(marker));
      continue;
    }
    EXPECT_EQ(boxes.size(), 1u);  // only the question
    ASSERT_TRUE(WaitUntil([&] { return !ReadFile(marker).empty(); }));
    const fs::path program = ReadFile(marker).substr(0, ReadFile(marker).find('\n'));
    const fs::path folder = program.parent_path();
    EXPECT_EQ(program.filename(), "IrvelUtemp");
    EXPECT_EQ(folder.parent_path(), c.started == 0 ? runtime : cache);
    struct stat st {};
    ASSERT_EQ(lstat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(ReadFile(folder / "Uninstall.txt"), List());
    if (c.started == 1) {
      ASSERT_EQ(stat(cache.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
  }
}
