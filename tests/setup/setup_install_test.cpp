// The installation with the setup's real payload, in a home of the test's own: the files are the
// build's own byte for byte, the list, the launcher and the menu group are what the desktop
// expects, the failures end as they should, the installed converter runs with its own libraries,
// and the installed uninstaller takes every listed file away again.
#include <dlfcn.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <sstream>

#include "../uninstall/answer_boxes.h"
#include "install_env.h"
#include "mount_namespace.h"
#include "os/user_dirs.h"
#include "os/user_rights.h"
#include "payload.h"
#include "setup_form.h"
#include "test_app.h"
#include "uninstall_form.h"
#include "video/av_probe.h"

namespace fs = std::filesystem;
using namespace install_test;
using setup::TForm1;

namespace {

struct AsUser {
  explicit AsUser(bool admin) { os::SetUserAdminCheck([admin] { return admin; }); }
  ~AsUser() { os::SetUserAdminCheck({}); }
};

// While it lives, this thread may write only what the permission bits let it write, also when the
// tests run as root: the capability that overrides them leaves the effective set (it stays
// permitted, so it comes back).
class WithoutRightsOverride {
public:
  WithoutRightsOverride() {
    if (geteuid() != 0) return;
    if (syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
    lowered[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
    lowered_ = syscall(SYS_capset, &header_, lowered) == 0;
  }
  ~WithoutRightsOverride() {
    if (lowered_) syscall(SYS_capset, &header_, saved_);
  }
  WithoutRightsOverride(const WithoutRightsOverride&) = delete;
  WithoutRightsOverride& operator=(const WithoutRightsOverride&) = delete;

private:
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved_[2]{};
  bool lowered_ = false;
};

// What the kernel shows of a process: its main thread's run state and the processor time the whole
// process has used, in clock ticks.
struct ProcessLook {
  char State = 0;
  unsigned long long Ticks = 0;
};

ProcessLook LookAt(pid_t pid) {
  const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  // The fields after the program's name, which may itself hold blanks and parentheses.
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return {};
  std::istringstream fields(stat.substr(close + 1));
  ProcessLook look;
  std::string skipped;
  fields >> look.State;
  for (int field = 4; field <= 13; ++field) fields >> skipped;
  unsigned long long user = 0, system = 0;
  fields >> user >> system;
  look.Ticks = user + system;
  return look;
}

std::vector<std::string> CrLfLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start) + "<no CR LF>");
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

class Installation : public ::testing::Test, public WithTestApp {
protected:
  void SetUp() override {
    TestApp()->SetTitle(QStringLiteral("Setup-TARNIVO"));
    home = std::make_unique<TestHome>();
    desktop = std::make_unique<AnsweredDesktop>();
    // Blanks, a comma and parentheses: the group commands must carry the folder whole.
    target = home->Root / "My Programs, (x86)" / "Tarnivo";
  }

  // Walks the wizard to the ready page with the folder typed in (none: the folder the setup
  // offers), then presses Install.
  void Install(TForm1& form, const std::optional<fs::path>& folder, bool desktopIcon = true) {
    form.Button1Click();
    form.RadioButton1->click();
    form.Button13Click();
    if (folder) form.Edit1->SetText(QString::fromStdString(folder->string()));
    form.Button3Click();
    form.CheckBox1->SetChecked(desktopIcon);
    form.Button7Click();
    form.Button9Click();
  }

  // The installed uninstaller, as the user runs it: its first run, then the copy that run
  // started, which takes every listed file away and says so.
  void RunTheInstalledUninstaller() {
    const auto none = [] { return std::vector<os::TProcessEntry>{}; };
    desktop->Started.clear();
    uninstall::TForm1 first({{target / "Uninstall"}, {}, none});
    ASSERT_TRUE(first.Ended());
    ASSERT_EQ(desktop->Started.size(), 1u);
    uninstall::TForm1 second({{desktop->Started[0].Program}, desktop->Started[0].Arguments, none});
    second.Show();
    second.Timer1Timer();
    EXPECT_TRUE(second.NotRemoved().empty()) << second.NotRemoved().front();
    EXPECT_EQ(desktop->Boxes.back().Text, QStringLiteral("Tarnivo was successfully removed from your computer."));
  }

  std::vector<std::string> ExpectedPayloadLines(const fs::path& folder) {
    std::vector<std::string> lines;
    for (const setup::TPayloadEntry& e : setup::EmbeddedPayload()) lines.push_back((folder / e.Name).string());
    return lines;
  }

  std::unique_ptr<TestHome> home;
  std::unique_ptr<AnsweredDesktop> desktop;
  fs::path target;
};

}  // namespace

TEST_F(Installation, ThePayloadIsTheBuildsOwnConverterUninstallerHelpFileAndLibAV) {
  std::vector<std::string> names;
  for (const setup::TPayloadEntry& e : setup::EmbeddedPayload()) names.push_back(e.Name);
  ASSERT_GE(names.size(), 9u);
  EXPECT_EQ(names[0], "Tarnivo HELP.CHM");
  EXPECT_EQ(names[1], "Tarnivo");
  EXPECT_EQ(names[2], "Uninstall");
  EXPECT_EQ(names[3], "LibAV/libmyutil.so");
  std::vector<std::string> libav;
  for (const auto& e : fs::directory_iterator(fs::path(TARNIVO_PROGRAM_DIR) / "LibAV")) libav.push_back("LibAV/" + e.path().filename().string());
  std::sort(libav.begin(), libav.end());
  std::vector<std::string> carried(names.begin() + 3, names.end());
  std::sort(carried.begin(), carried.end());
  EXPECT_EQ(carried, libav);
}

TEST_F(Installation, AnInstallWritesTheBuiltFilesTheListTheLauncherAndTheGroup) {
  AsUser admin(true);
  TForm1 form(setup::EmbeddedPayload());
  Install(form, target);
  ASSERT_EQ(form.CurrentPage(), form.Panel6);
  EXPECT_TRUE(desktop->Boxes.empty()) << desktop->Boxes[0].Text.toStdString();
  EXPECT_FALSE(form.Ended());
  EXPECT_EQ(form.InstallDir, target.string() + "/");

  // Byte for byte the files of the build, programs executable.
  for (const setup::TPayloadEntry& e : setup::EmbeddedPayload()) {
    fs::path installed = target / e.Name;
    ASSERT_TRUE(fs::exists(installed)) << installed;
    EXPECT_TRUE(ReadFile(installed) == ReadFile(fs::path(TARNIVO_PROGRAM_DIR) / e.Name)) << e.Name;
    EXPECT_EQ((fs::status(installed).permissions() & fs::perms::owner_exec) != fs::perms::none, e.Executable) << e.Name;
  }
  const int rows = static_cast<int>(setup::EmbeddedPayload().size());
  EXPECT_EQ(form.ProgressBar1->minimum(), 1);
  EXPECT_EQ(form.ProgressBar1->maximum(), rows);
  EXPECT_EQ(form.ProgressBar1->value(), rows);

  // The list: the marker, the files in the order written, the launcher, the list itself; CR LF
  // after every line.
  std::string text = ReadFile(target / "Uninstall.txt");
  ASSERT_GE(text.size(), 2u);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  std::vector<std::string> expected{"Pellimor Uninstall"};
  for (const std::string& l : ExpectedPayloadLines(target)) expected.push_back(l);
  expected.push_back((home->Desktop / "Tarnivo.desktop").string());
  expected.push_back((target / "Uninstall.txt").string());
  EXPECT_EQ(CrLfLines(text), expected);

  // The launcher, judged by the desktop's own validator.
  std::string output;
  EXPECT_EQ(RunCommand("desktop-file-validate " + Quoted(home->Desktop / "Tarnivo.desktop"), &output), 0) << output;
  EXPECT_EQ(output, "");
  EXPECT_NE(ReadFile(home->Desktop / "Tarnivo.desktop").find("Exec=\"" + (target / "Tarnivo").string() + "\"\n"),
            std::string::npos);

  // The group commands as the service received them, and the entries they made.
  const std::string dir = target.string() + "/";
  ASSERT_EQ(form.DdeClientConv1.Executed().size(), 2u);
  EXPECT_EQ(form.DdeClientConv1.Executed()[0], "[CreateGroup(Tarnivo,Tarnivo)]");
  EXPECT_EQ(form.DdeClientConv1.Executed()[1],
            "[AddItem(\"" + dir + "Tarnivo\",Tarnivo)][AddItem(\"" + dir + "Tarnivo HELP.CHM\",Tarnivo Help)]" +
                "[AddItem(\"" + dir + "Uninstall\",Uninstall)][AddItem(\"" + TARNIVO_HOME_PAGE + "\",Tarnivo on the Web)]");
  EXPECT_EQ(FilesBelow(home->Data / "applications" / "Tarnivo"),
            (std::vector<std::string>{"Tarnivo-Help.desktop", "Tarnivo-on-the-Web.desktop", "Tarnivo.desktop", "Uninstall.desktop"}));
  for (const auto& e : fs::directory_iterator(home->Data / "applications" / "Tarnivo")) {
    EXPECT_EQ(RunCommand("desktop-file-validate " + Quoted(e.path()), &output), 0) << output;
  }
}

TEST_F(Installation, TheInstalledUninstallerRemovesEveryListedFileAndKeepsFoldersAndForeignFiles) {
  AsUser admin(true);
  {
    TForm1 form(setup::EmbeddedPayload());
    Install(form, target);
    ASSERT_EQ(form.CurrentPage(), form.Panel6);
  }
  WriteFile(target / "Setup.ini", "[Setup]\n");
  WriteFile(target / "LibAV" / "mine.txt", "mine");
  std::vector<std::string> listed = CrLfLines(ReadFile(target / "Uninstall.txt"));

  RunTheInstalledUninstaller();

  for (std::size_t i = 1; i < listed.size(); ++i) EXPECT_FALSE(fs::exists(fs::symlink_status(listed[i]))) << listed[i];
  EXPECT_EQ(FilesBelow(target), (std::vector<std::string>{"LibAV/mine.txt", "Setup.ini"}));
  EXPECT_FALSE(fs::exists(home->Data / "applications" / "Tarnivo"));
  EXPECT_FALSE(fs::exists(home->Data / "desktop-directories" / "Tarnivo.directory"));
}

// Without /proc (an empty one mounted over it, as in a bare container) the setup installs as with
// it: every file is written into the folder the walk holds open through that folder's descriptor,
// never through a name under /proc, and the installed uninstaller takes it all away again. The
// mount is made in a mount namespace of the test's own: the test runs itself again under unshare.
TEST_F(Installation, WithoutProcEveryFileIsInstalledAndRemovedAgain) {
  if (!std::getenv("TARNIVO_NO_PROC_NAMESPACE"))
    return mount_namespace::RunAgainInAMountNamespace("TARNIVO_NO_PROC_NAMESPACE");
  if (std::string why; !mount_namespace::InAMountNamespaceOfOurOwn(why)) GTEST_FAIL() << "nothing is mounted: " << why;
  AsUser admin(true);
  const mount_namespace::TEmptyProc proc;
  if (!proc.Mounted()) GTEST_SKIP() << "no empty /proc can be mounted here: " << proc.Why();
  {
    TForm1 form(setup::EmbeddedPayload());
    Install(form, target);
    ASSERT_EQ(form.CurrentPage(), form.Panel6);
    ASSERT_TRUE(desktop->Boxes.empty()) << desktop->Boxes[0].Text.toStdString();
  }
  for (const setup::TPayloadEntry& e : setup::EmbeddedPayload())
    EXPECT_TRUE(ReadFile(target / e.Name) == ReadFile(fs::path(TARNIVO_PROGRAM_DIR) / e.Name)) << e.Name;
  std::vector<std::string> expected{"Pellimor Uninstall"};
  for (const std::string& l : ExpectedPayloadLines(target)) expected.push_back(l);
  expected.push_back((home->Desktop / "Tarnivo.desktop").string());
  expected.push_back((target / "Uninstall.txt").string());
  EXPECT_EQ(CrLfLines(ReadFile(target / "Uninstall.txt")), expected);

  RunTheInstalledUninstaller();
  EXPECT_EQ(FilesBelow(target), std::vector<std::string>{});
  EXPECT_FALSE(fs::exists(home->Desktop / "Tarnivo.desktop"));
}

// A desktop folder named in Latin-1 ("Bureau" with an e acute): the list names the launcher by the
// bytes of its path, and the uninstaller finds it there and takes it away.
TEST_F(Installation, ALauncherOnADesktopWhoseFolderNameIsNotUtf8IsListedAndRemoved) {
  AsUser admin(true);
  const fs::path bureau = home->Home / "Bureau\xE9";
  fs::create_directories(bureau);
  WriteFile(home->Config / "user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Bureau\xE9\"\n");
  {
    TForm1 form(setup::EmbeddedPayload());
    Install(form, target);
    ASSERT_EQ(form.CurrentPage(), form.Panel6);
  }
  ASSERT_TRUE(fs::exists(bureau / "Tarnivo.desktop"));
  const std::vector<std::string> lines = CrLfLines(ReadFile(target / "Uninstall.txt"));
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], (bureau / "Tarnivo.desktop").string());

  RunTheInstalledUninstaller();
  EXPECT_TRUE(fs::is_empty(bureau));
}

// A desktop folder whose name holds a line break cannot be one line of the list: user-dirs.dirs
// keeps a CR inside its quotes, and a HOME may hold an LF. No launcher is made there and none is
// listed; the installation is complete otherwise, and the uninstaller removes all of it.
TEST_F(Installation, NoLauncherIsMadeOnADesktopWhoseNameHoldsALineBreak) {
  AsUser admin(true);
  const struct {
    const char* name;
    const char* home;  // below the test's root; empty: the test's home
    const char* dirs;  // user-dirs.dirs
    const char* desktop;
  } cases[] = {
      {"a CR before the closing quote", "", "XDG_DESKTOP_DIR=\"$HOME/Desk\r\"\n", "Desk\r"},
      {"a CR inside the name", "", "XDG_DESKTOP_DIR=\"$HOME/De\rsk\"\n", "De\rsk"},
      {"a HOME holding an LF", "ho\nme", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", "Desktop"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path homeFolder = *c.home ? home->Root / c.home : home->Home;
    const fs::path folder = homeFolder / c.desktop;
    fs::create_directories(folder);
    setenv("HOME", homeFolder.c_str(), 1);
    WriteFile(home->Config / "user-dirs.dirs", c.dirs);
    ASSERT_EQ(os::DesktopFolder(), folder);
    fs::remove_all(target);
    desktop->Boxes.clear();
    {
      TForm1 form(setup::EmbeddedPayload());
      Install(form, target);
      ASSERT_EQ(form.CurrentPage(), form.Panel6);
    }
    EXPECT_TRUE(desktop->Boxes.empty()) << desktop->Boxes[0].Text.toStdString();
    EXPECT_TRUE(fs::is_empty(folder));
    std::vector<std::string> expected{"Pellimor Uninstall"};
    for (const std::string& l : ExpectedPayloadLines(target)) expected.push_back(l);
    expected.push_back((target / "Uninstall.txt").string());
    EXPECT_EQ(CrLfLines(ReadFile(target / "Uninstall.txt")), expected);

    RunTheInstalledUninstaller();
    EXPECT_EQ(FilesBelow(target), std::vector<std::string>{});
    setenv("HOME", home->Home.c_str(), 1);
  }
}

TEST_F(Installation, AnExistingFolderIsReusedAndWithoutTheDesktopIconNothingIsOnTheDesktop) {
  AsUser admin(true);
  fs::create_directories(target / "LibAV");
  WriteFile(target / "Tarnivo", "an older converter");
  TForm1 form(setup::EmbeddedPayload());
  // A folder written with a trailing separator gets no second one.
  Install(form, target.string() + "/", /*desktopIcon=*/false);
  ASSERT_EQ(form.CurrentPage(), form.Panel6);
  EXPECT_TRUE(ReadFile(target / "Tarnivo") == ReadFile(fs::path(TARNIVO_PROGRAM_DIR) / "Tarnivo"));
  std::vector<std::string> lines = CrLfLines(ReadFile(target / "Uninstall.txt"));
  EXPECT_EQ(lines.size(), setup::EmbeddedPayload().size() + 2);
  for (const std::string& l : lines) EXPECT_EQ(l.find("//"), std::string::npos) << l;
  EXPECT_TRUE(FilesBelow(home->Desktop).empty());
}

TEST_F(Installation, WithoutADesktopFolderNoLauncherIsWrittenOrListed) {
  AsUser admin(true);
  fs::remove_all(home->Desktop);
  TForm1 form(setup::EmbeddedPayload());
  Install(form, target);
  ASSERT_EQ(form.CurrentPage(), form.Panel6);
  EXPECT_TRUE(desktop->Boxes.empty());
  std::vector<std::string> lines = CrLfLines(ReadFile(target / "Uninstall.txt"));
  EXPECT_EQ(lines.size(), setup::EmbeddedPayload().size() + 2);
  EXPECT_EQ(lines.back(), (target / "Uninstall.txt").string());
}

TEST_F(Installation, AGroupServiceThatDoesNotAnswerIsReportedOnceAndTheInstallGoesOn) {
  AsUser admin(true);
  WriteFile(home->Root / "plain file", "x");
  setenv("XDG_DATA_HOME", (home->Root / "plain file" / "share").c_str(), 1);
  TForm1 form(setup::EmbeddedPayload());
  Install(form, target);
  ASSERT_EQ(desktop->Boxes.size(), 1u);
  EXPECT_EQ(desktop->Boxes[0].Text, QStringLiteral("Can not establish program item,setup not be complete."));
  // A plain message box: the application's title, OK only.
  EXPECT_EQ(desktop->Boxes[0].Caption, QStringLiteral("Setup-TARNIVO"));
  EXPECT_EQ(desktop->Boxes[0].Buttons, ui::TMsgButtons::Ok);
  EXPECT_EQ(form.CurrentPage(), form.Panel6);
  EXPECT_EQ(CrLfLines(ReadFile(target / "Uninstall.txt")).size(), setup::EmbeddedPayload().size() + 3);
}

TEST_F(Installation, AFolderThatCannotBeMadeSendsTheUserBackAndWritesNothing) {
  WriteFile(home->Root / "a file", "x");
  const fs::path impossible = home->Root / "a file" / "Tarnivo";
  const QString createFailed = QStringLiteral(
      "Create folder failed ! \rPlease check your system privileges,if you don't convinced that,you can setup to "
      "recommended directory.");
  {
    AsUser admin(true);
    TForm1 form(setup::EmbeddedPayload());
    Install(form, impossible);
    ASSERT_EQ(desktop->Boxes.size(), 1u);
    EXPECT_EQ(desktop->Boxes[0].Text, createFailed);
    EXPECT_EQ(form.CurrentPage(), form.Panel2);
    EXPECT_FALSE(form.Panel4->isVisibleTo(&form));
    EXPECT_EQ(form.Edit1->Text().toStdString(), impossible.string());  // an administrator keeps it
    EXPECT_FALSE(form.Ended());
  }
  AsUser user(false);
  TForm1 form(setup::EmbeddedPayload());
  form.Button1Click();
  form.RadioButton1->click();
  form.Button13Click();
  form.Edit1->SetText(QString::fromStdString(impossible.string()));
  form.Button3Click();
  form.Button7Click();
  form.Button9Click();
  EXPECT_EQ(form.CurrentPage(), form.Panel2);
  EXPECT_EQ(form.Edit1->Text().toStdString(), (home->Documents / "Tarnivo").string());
  EXPECT_TRUE(FilesBelow(home->Desktop).empty());
  EXPECT_FALSE(fs::exists(home->Documents / "Tarnivo"));
}

// A destination that another user may change is theirs to fill: they could put a program of
// theirs in the place of the converter, which the launcher then starts as this user. The setup
// says why and sends the user back before anything is made or written there. A folder only the
// user's own group may write, a sticky folder of the user's and a folder made new in one are the
// user's own. The rows with another user or group need root to give a folder away.
TEST_F(Installation, ADestinationAnotherUserMayChangeIsRefusedBeforeAnythingIsWritten) {
  constexpr uid_t kNobody = 65534;
  constexpr gid_t kNoGroup = 65534;
  const bool rootUser = geteuid() == 0;
  const fs::perms groupWrites = fs::perms::owner_all | fs::perms::group_all | fs::perms::others_read |
                                fs::perms::others_exec;
  // A shared folder as /tmp is: anyone may make a name in it, which stays its maker's.
  const fs::path shared = home->Root / "shared";
  fs::create_directories(shared);
  fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
  const fs::path theirs = shared / "Tarnivo", theirLink = shared / "Linked", openToAll = home->Root / "open";
  const fs::path theirTarget = home->Root / "their target", otherGroup = home->Root / "other group";
  const fs::path ownGroup = home->Root / "own group";
  for (const fs::path& f : {theirs, theirTarget, openToAll, otherGroup, ownGroup}) fs::create_directories(f);
  for (const fs::path& f : {theirs, theirTarget, openToAll}) fs::permissions(f, fs::perms::all);
  fs::permissions(otherGroup, groupWrites);
  fs::permissions(ownGroup, groupWrites);
  ASSERT_EQ(chown(ownGroup.c_str(), geteuid(), getegid()), 0);
  fs::create_directory_symlink(theirTarget, theirLink);
  if (rootUser) {
    for (const fs::path& f : {theirs, theirTarget}) ASSERT_EQ(chown(f.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(lchown(theirLink.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(chown(otherGroup.c_str(), geteuid(), kNoGroup), 0);
  }
  const std::string createFailed =
      "Create folder failed ! \rPlease check your system privileges,if you don't convinced that,you can setup to "
      "recommended directory.\r";
  const struct {
    const char* name;
    fs::path destination;
    std::string why;  // empty: it installs
    bool needsRoot;
  } cases[] = {
      {"a folder of another user's in a shared folder", theirs,
       theirs.string() + ": it belongs to another user, in a folder others may write", true},
      {"below it", theirs / "Tarnivo", theirs.string() + ": it belongs to another user, in a folder others may write",
       true},
      {"another user's link in a shared folder", theirLink / "Tarnivo", theirLink.string() + ": it is a link of another user's",
       true},
      {"a folder of the user's that anyone may write", openToAll, openToAll.string() + ": other users may write in it",
       false},
      {"a folder to be made in one that anyone may write", openToAll / "Tarnivo",
       openToAll.string() + ": other users may write in it", false},
      {"a folder another group may write", otherGroup / "Tarnivo", otherGroup.string() + ": other users may write in it",
       true},
      {"a folder only the user's own group may write", ownGroup / "Tarnivo", "", false},
      {"a folder made new in a shared folder", shared / "Mine" / "Tarnivo", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needsRoot && !rootUser) continue;
    AsUser admin(true);
    desktop.reset();  // its answers end with it: one answerer at a time
    desktop = std::make_unique<AnsweredDesktop>();
    const std::vector<std::string> before = FilesBelow(home->Root);
    const bool existed = fs::exists(c.destination);
    TForm1 form(setup::EmbeddedPayload());
    Install(form, c.destination);
    if (c.why.empty()) {
      EXPECT_EQ(form.CurrentPage(), form.Panel6);
      EXPECT_TRUE(desktop->Boxes.empty()) << desktop->Boxes[0].Text.toStdString();
      EXPECT_TRUE(fs::exists(c.destination / "Tarnivo"));
      continue;
    }
    ASSERT_EQ(desktop->Boxes.size(), 1u);
    EXPECT_EQ(desktop->Boxes[0].Text.toStdString(), createFailed + c.why);
    EXPECT_EQ(form.CurrentPage(), form.Panel2);
    EXPECT_FALSE(form.Panel4->isVisibleTo(&form));
    EXPECT_EQ(FilesBelow(home->Root), before);
    EXPECT_EQ(fs::exists(c.destination), existed);
    EXPECT_FALSE(fs::exists(c.destination / "Tarnivo"));
  }
  fs::permissions(shared, fs::perms::owner_all);
}

// The field takes no line break, but a typed relative folder in a working folder named with one,
// or a ".." after a link into such a folder, resolves to a folder whose name holds one. Every
// path of the list would be cut in two there, and the uninstaller could remove none of them: the
// setup says why and sends the user back before anything is written.
TEST_F(Installation, ADestinationWhoseNameHoldsALineBreakIsRefusedBeforeAnythingIsWritten) {
  AsUser admin(true);
  const fs::path cut = home->Root / "c\nd", linked = home->Root / "a\nb";
  fs::create_directories(cut);
  fs::create_directories(linked / "sub");
  fs::create_directory_symlink(linked / "sub", home->Home / "lnk");
  const fs::path cwd = fs::current_path();
  const struct {
    const char* name;
    fs::path working;
    const char* typed;
    fs::path wouldBe;
  } cases[] = {
      {"a relative folder in a working folder with a line feed", cut, "Tarnivo", cut / "Tarnivo"},
      {"a link into a folder with a line feed, then ..", cwd, "~/lnk/../Tarnivo", linked / "Tarnivo"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    desktop->Boxes.clear();
    ASSERT_EQ(chdir(c.working.c_str()), 0);
    TForm1 form(setup::EmbeddedPayload());
    Install(form, c.typed);
    ASSERT_EQ(chdir(cwd.c_str()), 0);
    EXPECT_EQ(form.Label20->Caption().toStdString(), c.wouldBe.string());
    ASSERT_EQ(desktop->Boxes.size(), 1u);
    EXPECT_EQ(desktop->Boxes[0].Text, QStringLiteral("The destination folder's name holds a line break, which the uninstaller "
                                                     "could not read back.\rPlease choose another folder."));
    EXPECT_EQ(form.CurrentPage(), form.Panel2);
    EXPECT_EQ(form.Edit1->Text(), QString::fromUtf8(c.typed));  // an administrator keeps it
    EXPECT_FALSE(form.Ended());
    EXPECT_FALSE(fs::exists(c.wouldBe));
    EXPECT_TRUE(FilesBelow(home->Desktop).empty());
    EXPECT_TRUE(form.DdeClientConv1.Executed().empty());
  }
}

// A documents folder named in Latin-1 ("Dok", a u umlaut, "mente"): the field offers it readably,
// and while it holds that offer the setup installs into the folder as the system names it, not
// into a new folder spelled with the replacement character; the uninstaller takes it all away.
TEST_F(Installation, TheDefaultFolderInADocumentsFolderWhoseNameIsNotUtf8IsThatFolder) {
  AsUser user(false);
  const fs::path documents = home->Home / "Dok\xfcmente";
  fs::create_directories(documents);
  WriteFile(home->Config / "user-dirs.dirs",
            "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\nXDG_DOCUMENTS_DIR=\"$HOME/Dok\xfcmente\"\n");
  target = documents / "Tarnivo";
  const QString shown = QString::fromStdString(target.string());
  EXPECT_TRUE(shown.contains(QChar(0xFFFD)));
  {
    TForm1 form(setup::EmbeddedPayload());
    Install(form, std::nullopt);
    EXPECT_EQ(form.Edit1->Text(), shown);
    EXPECT_EQ(form.Label20->Caption(), shown);
    ASSERT_EQ(form.CurrentPage(), form.Panel6) << (desktop->Boxes.empty() ? "" : desktop->Boxes[0].Text.toStdString());
    EXPECT_EQ(form.InstallDir, target.string() + "/");
  }
  for (const auto& e : fs::directory_iterator(home->Home))  // no folder spelled with U+FFFD
    EXPECT_EQ(e.path().filename().string().find("\xEF\xBF\xBD"), std::string::npos) << e.path();
  std::vector<std::string> expected{"Pellimor Uninstall"};
  for (const std::string& l : ExpectedPayloadLines(target)) expected.push_back(l);
  expected.push_back((home->Desktop / "Tarnivo.desktop").string());
  expected.push_back((target / "Uninstall.txt").string());
  EXPECT_EQ(CrLfLines(ReadFile(target / "Uninstall.txt")), expected);
  // A launcher is UTF-8 text: it names the folder through printf's octal escapes (doubled for the
  // Exec quoting, then for the string value), and the desktop's own validator takes it.
  std::string output;
  EXPECT_EQ(RunCommand("desktop-file-validate " + Quoted(home->Desktop / "Tarnivo.desktop"), &output), 0) << output;
  EXPECT_EQ(output, "");
  EXPECT_NE(ReadFile(home->Desktop / "Tarnivo.desktop").find(R"x(/Dok\\\\374mente/Tarnivo/Tarnivo'))x"), std::string::npos);

  RunTheInstalledUninstaller();
  EXPECT_TRUE(FilesBelow(target).empty());
  EXPECT_TRUE(FilesBelow(home->Desktop).empty());

  // Changed by the user, the field is the text typed.
  TForm1 typed(setup::EmbeddedPayload());
  Install(typed, shown.toStdString() + "2");
  EXPECT_EQ(typed.InstallDir, shown.toStdString() + "2/");
}

TEST_F(Installation, ADamagedPayloadEndsTheSetupAndListsWhatWasWritten) {
  AsUser admin(true);
  const QString damaged = QStringLiteral(
      "Setup be damaged! Please check your system privileges,if you don't convinced that,you can setup to "
      "recommended directory.");
  {
    // The third row is missing from the program.
    TForm1 form(setup::EmbeddedPayload());
    auto real = form.PayloadSource;
    form.PayloadSource = [real](int row) { return row == 3 ? setup::PayloadBytes() : real(row); };
    Install(form, target);
    EXPECT_TRUE(form.Ended());
    ASSERT_EQ(desktop->Boxes.size(), 1u);
    EXPECT_EQ(desktop->Boxes[0].Text, damaged);
    std::vector<std::string> all = ExpectedPayloadLines(target);
    EXPECT_EQ(CrLfLines(ReadFile(target / "Uninstall.txt")),
              (std::vector<std::string>{"Pellimor Uninstall", all[0], all[1], (target / "Uninstall.txt").string()}));
    EXPECT_TRUE(FilesBelow(home->Desktop).empty());
    EXPECT_TRUE(form.DdeClientConv1.Executed().empty());
  }
  // "LibAV" cannot be made: a file of that name is in the way. Nothing was written, so no list
  // is left that would name only itself, with no uninstaller beside it to take it away.
  fs::remove_all(target);
  WriteFile(target / "LibAV", "in the way");
  TForm1 form(setup::EmbeddedPayload());
  Install(form, target);
  EXPECT_TRUE(form.Ended());
  ASSERT_EQ(desktop->Boxes.size(), 2u);
  EXPECT_EQ(desktop->Boxes[1].Text, damaged);
  EXPECT_EQ(FilesBelow(target), std::vector<std::string>{"LibAV"});
}

// Every entry below a folder, links included and not followed: its kind, permission bits and bytes
// (a link's target), so that two looks can be compared whole.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
  std::map<std::string, std::string> entries;
  for (fs::recursive_directory_iterator it(folder), end; it != end; ++it) {
    const fs::file_status st = it->symlink_status();
    std::string look = std::to_string(static_cast<int>(st.type())) + " " +
                       std::to_string(static_cast<unsigned>(st.permissions())) + " ";
    if (fs::is_symlink(st)) look += fs::read_symlink(it->path()).string();
    else if (fs::is_regular_file(st)) look += ReadFile(it->path());
    entries[it->path().lexically_relative(folder).string()] = look;
  }
  return entries;
}

// The names whose entry differs between two looks, made, changed or gone.
std::string ChangedNames(const std::map<std::string, std::string>& before, const std::map<std::string, std::string>& after) {
  std::string names;
  for (const auto& [name, look] : after)
    if (!before.count(name) || before.at(name) != look) names += " " + name;
  for (const auto& [name, look] : before)
    if (!after.count(name)) names += " " + name + " (gone)";
  return names;
}

TEST_F(Installation, NothingIsWrittenThroughALinkBelowTheDestinationWhichMayItselfBeTheUsersLink) {
  AsUser admin(true);
  const std::span<const setup::TPayloadEntry> payload = setup::EmbeddedPayload();
  ASSERT_GE(payload.size(), 5u);
  ASSERT_EQ(std::string(payload[3].Name), "LibAV/libmyutil.so");
  const fs::path outside = home->Root / "outside";
  const std::vector<std::string> all = ExpectedPayloadLines(target);
  const std::string list = (target / "Uninstall.txt").string();

  enum class Plant { LibAVLink, LibAVFile, LibAVSwappedWhileWriting, DestinationLink };
  const struct {
    const char* what;
    Plant plant;
    bool damaged;
    std::vector<std::string> listed;  // after the marker, when damaged; empty: no list is written
  } cases[] = {
      {"LibAV a link to a folder elsewhere", Plant::LibAVLink, true, {}},
      {"LibAV a plain file", Plant::LibAVFile, true, {}},
      {"LibAV swapped for that link while the files are written", Plant::LibAVSwappedWhileWriting, true,
       {all[0], all[1], all[2], all[3], list}},
      {"the destination itself the user's link to a folder elsewhere", Plant::DestinationLink, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(target.parent_path());
    fs::remove_all(outside);
    fs::remove_all(home->Desktop);
    fs::create_directories(home->Desktop);
    desktop->Boxes.clear();
    // The folder elsewhere holds a file of the same name as a library of the payload.
    WriteFile(outside / "libmyutil.so", "library");
    fs::permissions(outside / "libmyutil.so", fs::perms::owner_read | fs::perms::owner_write |
                                                  fs::perms::group_read | fs::perms::others_read);
    fs::create_directories(target.parent_path());
    if (c.plant == Plant::DestinationLink) {
      fs::create_directory_symlink(outside, target);
    } else {
      fs::create_directories(target);
      if (c.plant == Plant::LibAVLink) fs::create_directory_symlink(outside, target / "LibAV");
      if (c.plant == Plant::LibAVFile) WriteFile(target / "LibAV", "in the way");
    }
    const std::map<std::string, std::string> before = Snapshot(outside);

    TForm1 form(payload);
    if (c.plant == Plant::LibAVSwappedWhileWriting) {
      auto real = form.PayloadSource;
      form.PayloadSource = [this, outside, real](int row) {
        if (row == 5) {
          fs::rename(target / "LibAV", target / "old LibAV");
          fs::create_directory_symlink(outside, target / "LibAV");
        }
        return real(row);
      };
    }
    Install(form, target, /*desktopIcon=*/false);

    if (c.damaged) {
      EXPECT_TRUE(form.Ended());
      ASSERT_EQ(desktop->Boxes.size(), 1u);
      EXPECT_EQ(desktop->Boxes[0].Text, QString::fromUtf8(setup::SSetupDamaged));
      if (c.listed.empty()) {
        EXPECT_FALSE(fs::exists(fs::symlink_status(target / "Uninstall.txt")));
      } else {
        std::vector<std::string> lines = CrLfLines(ReadFile(target / "Uninstall.txt"));
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), "Pellimor Uninstall");
        lines.erase(lines.begin());
        EXPECT_EQ(lines, c.listed);
      }
      EXPECT_EQ(ChangedNames(before, Snapshot(outside)), "");
      continue;
    }
    std::vector<std::string> lines = CrLfLines(ReadFile(target / "Uninstall.txt"));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "Pellimor Uninstall");
    lines.erase(lines.begin());
    // Through the user's own link: the installation is the folder it names, and the uninstaller
    // takes every listed file away again.
    EXPECT_EQ(form.CurrentPage(), form.Panel6);
    EXPECT_TRUE(desktop->Boxes.empty());
    std::vector<std::string> expected = all;
    expected.push_back(list);
    EXPECT_EQ(lines, expected);
    for (const setup::TPayloadEntry& e : payload)
      EXPECT_TRUE(ReadFile(outside / e.Name) == ReadFile(fs::path(TARNIVO_PROGRAM_DIR) / e.Name)) << e.Name;
    RunTheInstalledUninstaller();
    // The user's own file there was never the installation's.
    EXPECT_EQ(FilesBelow(outside), std::vector<std::string>{"libmyutil.so"});
    EXPECT_EQ(ReadFile(outside / "libmyutil.so"), "library");
  }
}

TEST_F(Installation, AReinstallThatFailsEndsOrCompletesKeepsTheEarlierFilesListedForTheUninstall) {
  AsUser admin(true);
  const std::span<const setup::TPayloadEntry> payload = setup::EmbeddedPayload();
  ASSERT_GE(payload.size(), 9u);
  // The earlier installation also wrote a library this setup no longer carries.
  static const std::uint8_t kOlder[] = {'o', 'l', 'd', 'e', 'r'};
  std::vector<setup::TPayloadEntry> earlier(payload.begin(), payload.end());
  earlier.push_back({"LibAV/libavcodec.so.58", kOlder, kOlder + sizeof kOlder, true});
  const QString damaged = QString::fromUtf8(setup::SSetupDamaged);

  enum class Again { ReadOnlyFile, Ended, Completed };
  const struct {
    const char* what;
    Again again;
  } cases[] = {
      {"a payload file that may not be written", Again::ReadOnlyFile},
      {"the window closed while the files are written", Again::Ended},
      {"a completed re-install without the desktop icon", Again::Completed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(target);
    fs::remove_all(home->Desktop);
    fs::create_directories(home->Desktop);
    desktop->Boxes.clear();
    desktop->Started.clear();
    {
      TForm1 first(earlier);
      Install(first, target);
      ASSERT_EQ(first.CurrentPage(), first.Panel6);
    }
    WriteFile(target / "Setup.ini", "[Setup]\n");  // the converter's own, never listed

    // Again into the same folder, without the desktop icon; the sixth file is where it ends.
    const std::string sixth = payload[5].Name;
    {
      TForm1 form(payload);
      form.Show();
      if (c.again == Again::ReadOnlyFile) {
        fs::permissions(target / sixth, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                            fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
        WithoutRightsOverride plainRights;
        Install(form, target, /*desktopIcon=*/false);
        EXPECT_TRUE(form.Ended());
        ASSERT_EQ(desktop->Boxes.size(), 1u);
        EXPECT_EQ(desktop->Boxes[0].Text, damaged);
      } else if (c.again == Again::Ended) {
        auto real = form.PayloadSource;
        form.PayloadSource = [&form, real](int row) {
          if (row == 6) form.close();  // answered Yes
          return real(row);
        };
        Install(form, target, /*desktopIcon=*/false);
        EXPECT_TRUE(form.Ended());
        EXPECT_EQ(form.CurrentPage(), form.Panel5);
        EXPECT_EQ(desktop->Boxes.size(), 1u);
      } else {
        Install(form, target, /*desktopIcon=*/false);
        EXPECT_EQ(form.CurrentPage(), form.Panel6);
        EXPECT_TRUE(desktop->Boxes.empty());
      }
    }

    // The marker, what this run wrote, what the earlier list named and is still there, and the
    // list itself, each once.
    std::vector<std::string> expected{"Pellimor Uninstall"};
    for (const std::string& l : ExpectedPayloadLines(target)) expected.push_back(l);
    expected.push_back((target / "LibAV/libavcodec.so.58").string());
    expected.push_back((home->Desktop / "Tarnivo.desktop").string());
    expected.push_back((target / "Uninstall.txt").string());
    EXPECT_EQ(CrLfLines(ReadFile(target / "Uninstall.txt")), expected);

    // The uninstaller leaves nothing of either installation.
    RunTheInstalledUninstaller();
    EXPECT_EQ(FilesBelow(target), std::vector<std::string>{"Setup.ini"});
    EXPECT_TRUE(FilesBelow(home->Desktop).empty());
  }
}

TEST_F(Installation, TheInstalledConverterStartsAndItsOwnLibrariesOpenAVideo) {
  AsUser admin(true);
  {
    TForm1 form(setup::EmbeddedPayload());
    Install(form, target, false);
    ASSERT_EQ(form.CurrentPage(), form.Panel6);
  }
  // The installed program starts on its own and comes to wait for the user: its start-up keeps it
  // busy, and its splash then holds still for seconds, asleep and using no processor time.
  pid_t child = fork();
  if (child == 0) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string program = (target / "Tarnivo").string();
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_GT(child, 0);
  int status = 0;
  bool ended = false;
  int stillLooks = 0;
  ProcessLook last;
  const bool waiting = WaitUntil([&] {
    ended = waitpid(child, &status, WNOHANG) == child;
    if (ended) return true;
    const ProcessLook look = LookAt(child);
    stillLooks = look.State == 'S' && look.Ticks == last.Ticks ? stillLooks + 1 : 0;
    last = look;
    return stillLooks >= 40;  // 200 ms
  });
  EXPECT_FALSE(ended) << "the installed converter ended early, status " << status;
  EXPECT_TRUE(waiting) << "the installed converter never came to wait, state " << last.State;
  if (!ended) {
    kill(child, SIGTERM);
    waitpid(child, &status, 0);
  }

  // Its LibAV folder, as the converter's probe loads it, opens and decodes a generated video.
  const fs::path clip = home->Root / "clip.mp4";
  std::string output;
  ASSERT_EQ(RunCommand("ffmpeg -v error -y -f lavfi -i testsrc=size=96x64:rate=10:duration=1 -pix_fmt yuv420p " + Quoted(clip), &output), 0)
      << output;
  TAVProbe probe;
  ASSERT_TRUE(probe.LoadMediaLibraries((target / "LibAV").string())) << probe.LastError;
  ASSERT_TRUE(probe.OpenMediaFile(clip.string())) << probe.LastError;
  EXPECT_TRUE(probe.DecodeNextFrame(-1)) << probe.LastError;
  // The libraries in the process are the installed copies.
  std::string maps = ReadFile("/proc/self/maps");
  for (const char* lib : {"libmyutil.so", "libavcodec.so", "libavformat.so"})
    EXPECT_NE(maps.find((target / "LibAV").string() + "/" + lib), std::string::npos) << lib;
}
