// The desktop services the setup and the uninstaller use: the user's folders, rights, a private
// temporary folder, the process list, starting a program, desktop entries, launchers and program
// groups. Desktop entries are judged by desktop-file-validate.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "../../setup/install_env.h"
#include "valid_desktop_entry.h"
#include "os/desktop_entry.h"
#include "os/desktop_launcher.h"
#include "os/process_list.h"
#include "os/program_group.h"
#include "os/program_start.h"
#include "os/temp_folder.h"
#include "os/user_dirs.h"
#include "os/user_rights.h"

namespace fs = std::filesystem;
using install_test::ExpectValidEntry;
using install_test::ReadFile;
using install_test::TestHome;
using install_test::WriteFile;

// The home folder is passed in, so "$HOME" expands to /home/u on any machine. The cases show that
// commented lines are skipped, that the last assignment of the key wins and that escaped quotes
// lose their backslash. A relative value, a longer key or another key yields nothing.
TEST(UserDirs, TheUserDirsFileIsReadAsTheShellWouldReadIt) {
  const fs::path home = "/home/u";
  const struct {
    const char* text;
    const char* expected;  // "" for none
  } cases[] = {
      {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", "/home/u/Desktop"},
      {"# XDG_DESKTOP_DIR=\"$HOME/No\"\nXDG_DESKTOP_DIR=\"/data/Bureau\"\n", "/data/Bureau"},
      {"XDG_DESKTOP_DIR=\"$HOME/A\"\nXDG_DESKTOP_DIR=\"$HOME/B\"\n", "/home/u/B"},
      {"XDG_DESKTOP_DIR=\"$HOME\"\n", "/home/u"},
      {"XDG_DESKTOP_DIR=\"$HOME/My \\\"Desk\\\"\"\n", "/home/u/My \"Desk\""},
      {"XDG_DESKTOP_DIR=\"relative/Desk\"\n", ""},
      {"XDG_DESKTOP_DIRX=\"$HOME/Desk\"\n", ""},
      {"XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    // The key must match the whole name before "=", which is why XDG_DESKTOP_DIRX finds nothing.
    auto value = os::UserDirFromText(c.text, "XDG_DESKTOP_DIR", home);
    EXPECT_EQ(value ? value->string() : std::string(), c.expected) << c.text;
  }
}

TEST(UserDirs, DesktopAndDocumentsFollowTheFileAndFallBackAsTheConventionSays) {
  // The first three answers come from the home TestHome prepares. Each later step edits that home
  // and asks the same calls again.
  TestHome env;
  EXPECT_EQ(os::DesktopFolder(), env.Desktop);
  EXPECT_EQ(os::DocumentsFolder(), env.Documents);
  EXPECT_EQ(os::XdgDataHome(), env.Data);

  // Folders that do not exist: no desktop folder at all, and the home folder for documents.
  fs::remove_all(env.Desktop);
  fs::remove_all(env.Documents);
  EXPECT_EQ(os::DesktopFolder(), fs::path());
  EXPECT_EQ(os::DocumentsFolder(), env.Home);

  // A desktop that is the home folder is the convention's "no desktop folder".
  WriteFile(env.Config / "user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/\"\n");
  EXPECT_EQ(os::DesktopFolder(), fs::path());

  // No user-dirs.dirs: ~/Desktop and ~/Documents when they are there.
  fs::remove(env.Config / "user-dirs.dirs");
  // Both fallback folders are made before asking, since the checks above show that a folder which
  // does not exist is never returned.
  fs::create_directories(env.Home / "Desktop");
  fs::create_directories(env.Home / "Documents");
  EXPECT_EQ(os::DesktopFolder(), env.Home / "Desktop");
  EXPECT_EQ(os::DocumentsFolder(), env.Home / "Documents");
}

TEST(UserRights, TheSuperuserIsTheAdministratorAndTheCheckIsASeam) {
  EXPECT_EQ(os::IsUserAdmin(), geteuid() == 0);
  // The replacement inverts the real answer, so the next check differs whichever user runs the
  // tests.
  os::SetUserAdminCheck([] { return geteuid() != 0; });
  EXPECT_NE(os::IsUserAdmin(), geteuid() == 0);
  // An empty function puts the default check back and the call reports true. The check after it
  // matches the superuser test again, so later tests see the real answer.
  EXPECT_TRUE(os::SetUserAdminCheck({}));
  EXPECT_EQ(os::IsUserAdmin(), geteuid() == 0);
}

TEST(TempFolder, EachFolderIsNewAndOnlyTheUsersOwn) {
  TestHome env;
  std::error_code ec;
  // MakePrivateFolderAt works relative to a descriptor of the temporary folder and hands back only
  // the new folder's name. The full path is rebuilt from SystemTempFolder.
  const os::TDescriptor temp(::open(os::SystemTempFolder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(temp);
  std::string first, second;
  ASSERT_TRUE(os::MakePrivateFolderAt(temp.Get(), "Tarnivo-", first, ec)) << ec.message();
  ASSERT_TRUE(os::MakePrivateFolderAt(temp.Get(), "Tarnivo-", second, ec)) << ec.message();
  const fs::path a = os::SystemTempFolder() / first;
  // Two calls with the same prefix give different names, so each folder is new rather than reused.
  EXPECT_NE(first, second);
  EXPECT_EQ(a.parent_path(), env.Temp);
  EXPECT_EQ(a.filename().string().rfind("Tarnivo-", 0), 0u);
  struct stat st {};
  // lstat, not stat, so a link to a folder would not pass as the folder itself.
  ASSERT_EQ(lstat(a.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // Mode 0700: read, write and search for the owner, nothing for group or others.
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // A TMPDIR naming a missing path or a plain file is passed over for /tmp.
  setenv("TMPDIR", (env.Root / "missing").c_str(), 1);
  EXPECT_EQ(os::SystemTempFolder(), fs::path("/tmp"));
  setenv("TMPDIR", (env.Root / "file").c_str(), 1);
  WriteFile(env.Root / "file", "x");
  EXPECT_EQ(os::SystemTempFolder(), fs::path("/tmp"));
}

TEST(ProcessList, AProgramStartedDetachedIsSeenByItsFileName) {
  TestHome env;
  // A copy of sleep under the converter's name, started the way the uninstaller starts its copy.
  fs::path fake = env.Root / "Tarnivo";
  fs::copy_file("/bin/sleep", fake);
  // The copy is told to sleep 30 seconds, long enough for the snapshot loop to find it.
  ASSERT_TRUE(os::StartProgram(fake, {"30"}));
  // Seen by its file name, and told from any other "Tarnivo" on the machine (a converter the
  // person running the tests has open) by the program file it runs: only this one is ended.
  int pid = 0;
  // Up to 200 tries 10 ms apart, about two seconds, because the started program need not be in the
  // very next snapshot.
  for (int i = 0; i < 200 && pid == 0; ++i) {
    for (const os::TProcessEntry& p : os::ProcessSnapshot()) {
      std::error_code ec;
      if (p.ExeFile == "Tarnivo" && fs::read_symlink("/proc/" + std::to_string(p.Pid) + "/exe", ec) == fake) pid = p.Pid;
    }
    if (pid == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_NE(pid, 0);
  // Detached: it is not our child, and it lives in a session of its own.
  EXPECT_NE(getpgid(pid), getpgid(0));
  // Ends the sleeping copy so it does not linger for its 30 seconds after the test.
  kill(pid, SIGTERM);

  // The snapshot also lists the test process itself.
  bool self = false;
  for (const os::TProcessEntry& p : os::ProcessSnapshot()) self |= p.Pid == getpid();
  EXPECT_TRUE(self);
  // The name is the last part of the path, without the " (deleted)" suffix Linux adds to the exe
  // link of a removed program file.
  EXPECT_EQ(os::ExeFileName("/opt/Tarnivo/Tarnivo (deleted)"), "Tarnivo");
  EXPECT_EQ(os::ExeFileName("/usr/bin/sleep"), "sleep");
}

TEST(ProgramStart, AProgramThatCannotRunIsReportedAndTheSeamSeesEveryRequest) {
  TestHome env;
  EXPECT_FALSE(os::StartProgram(env.Root / "no such program"));
  EXPECT_FALSE(os::StartProgram("relative/program"));
  // A shebang line alone is not enough: the file must also be runnable.
  WriteFile(env.Root / "not executable", "#!/bin/sh\n");
  EXPECT_FALSE(os::StartProgram(env.Root / "not executable"));

  std::vector<os::ProgramStartRequest> seen;
  // While the seam is set, StartProgram only hands over the request. The path with a space and the
  // argument reach it unchanged.
  os::SetProgramStarter([&](const os::ProgramStartRequest& r) {
    seen.push_back(r);
    return true;
  });
  EXPECT_TRUE(os::StartProgram("/tmp/x y/IrvelUtemp", {"/opt/Tarnivo"}));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Program, fs::path("/tmp/x y/IrvelUtemp"));
  EXPECT_EQ(seen[0].Arguments, std::vector<std::string>{"/opt/Tarnivo"});
  // An empty function restores the real starter and the call reports true.
  EXPECT_TRUE(os::SetProgramStarter({}));
}

TEST(DesktopEntry, ExecArgumentsAndValuesAreEscapedInBothLayers) {
  const struct {
    const char* in;
    const char* exec;
  } cases[] = {
      {"/opt/Tarnivo/Tarnivo", "/opt/Tarnivo/Tarnivo"},
      {"/home/u/My Programs/Tarnivo", "\"/home/u/My Programs/Tarnivo\""},
      {"/tmp/a\"b$c`d\\e", "\"/tmp/a\\\"b\\$c\\`d\\\\e\""},
      {"/tmp/100%", "/tmp/100%%"},
      {"", "\"\""},
  };
  for (const auto& c : cases) EXPECT_EQ(os::DesktopExecArgument(c.in), c.exec) << c.in;
  // Backslash, newline, tab and CR become two-character escapes, so a value stays on its one line.
  EXPECT_EQ(os::DesktopEntryValue("a\\b\nc\td\r"), "a\\\\b\\nc\\td\\r");
  EXPECT_EQ(os::DesktopFileStem("Tarnivo on the Web"), "Tarnivo-on-the-Web");
  // The slash becomes a dash and a leading underscore is added, so the stem is neither a path nor
  // a dot name. An empty name becomes "_".
  EXPECT_EQ(os::DesktopFileStem("../x"), "_..-x");
  EXPECT_EQ(os::DesktopFileStem(""), "_");
}

TEST(DesktopLauncher, TheLauncherIsAValidExecutableEntryForItsTarget) {
  TestHome env;
  std::error_code ec;
  // The target path holds a space, so Exec must quote it. Path is the target's folder, unquoted.
  fs::path launcher = os::WriteDesktopLauncher(env.Desktop, "Tarnivo", "/home/u/My Programs/Tarnivo/Tarnivo", ec);
  ASSERT_EQ(launcher, env.Desktop / "Tarnivo.desktop") << ec.message();
  ExpectValidEntry(launcher);
  std::string text = ReadFile(launcher);
  EXPECT_NE(text.find("\nExec=\"/home/u/My Programs/Tarnivo/Tarnivo\"\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nPath=/home/u/My Programs/Tarnivo\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nName=Tarnivo\n"), std::string::npos);
  EXPECT_TRUE((fs::status(launcher).permissions() & fs::perms::owner_exec) != fs::perms::none);

  // A desktop folder that does not exist gives an empty path and sets the error code.
  EXPECT_TRUE(os::WriteDesktopLauncher(env.Root / "no desktop", "Tarnivo", "/x", ec).empty());
  EXPECT_TRUE(ec);
}

TEST(ProgramGroup, CommandStringsAreParsedWithQuotedArguments) {
  std::vector<os::TGroupCommand> commands;
  // Each command sits in brackets with its arguments in parentheses. A quoted argument may hold
  // commas and parentheses, and a doubled quote inside it stands for one quote.
  ASSERT_TRUE(os::ParseGroupCommands(
      "[CreateGroup(Tarnivo,Tarnivo)][AddItem(\"/a, (b)/Tarnivo\",Tarnivo)][AddItem(\"say \"\"hi\"\"\",x)][DeleteGroup(Tarnivo)]",
      commands));
  ASSERT_EQ(commands.size(), 4u);
  EXPECT_EQ(commands[0].Name, "CreateGroup");
  EXPECT_EQ(commands[0].Arguments, (std::vector<std::string>{"Tarnivo", "Tarnivo"}));
  EXPECT_EQ(commands[1].Arguments, (std::vector<std::string>{"/a, (b)/Tarnivo", "Tarnivo"}));
  EXPECT_EQ(commands[2].Arguments[0], "say \"hi\"");
  EXPECT_EQ(commands[3].Arguments, std::vector<std::string>{"Tarnivo"});
  EXPECT_EQ(os::QuoteGroupArgument("say \"hi\""), "\"say \"\"hi\"\"\"");

  // Refused: empty text, a missing or unclosed bracket, an unclosed quote, a command with no name,
  // text after the last bracket, and a quote inside an unquoted argument.
  for (const char* bad : {"", "CreateGroup(x)", "[CreateGroup(x)", "[CreateGroup(\"x)]", "[(x)]", "[A(x)]junk",
                          "[AddItem(/a,b\"c)]"})
    EXPECT_FALSE(os::ParseGroupCommands(bad, commands)) << bad;
}

TEST(ProgramGroup, TheGroupBecomesValidMenuEntriesAndDeletingItLeavesForeignFiles) {
  TestHome env;
  fs::path install = env.Root / "My Programs, (x86)";
  fs::create_directories(install);
  fs::copy_file("/bin/true", install / "Tarnivo");
  WriteFile(install / "Tarnivo HELP.CHM", "<html></html>");

  os::TProgramGroupService service;
  // Commands are refused until OpenLink has succeeded.
  EXPECT_FALSE(service.ExecuteMacro("[CreateGroup(Tarnivo,Tarnivo)]"));  // not connected yet
  ASSERT_TRUE(service.OpenLink());
  ASSERT_TRUE(service.ExecuteMacro("[CreateGroup(Tarnivo,Tarnivo)]"));
  const std::string dir = install.string() + "/";
  // Each AddItem becomes one entry named from the item's name through DesktopFileStem. The program
  // is run directly, while the help file and the web address go through xdg-open.
  ASSERT_TRUE(service.ExecuteMacro("[AddItem(" + os::QuoteGroupArgument(dir + "Tarnivo") + ",Tarnivo)]" +
                                   "[AddItem(" + os::QuoteGroupArgument(dir + "Tarnivo HELP.CHM") + ",Tarnivo Help)]" +
                                   "[AddItem(\"https://www.example.com/\",Tarnivo on the Web)]"));
  EXPECT_EQ(service.Executed().size(), 3u);

  fs::path group = env.Data / "applications" / "Tarnivo";
  ASSERT_EQ(install_test::FilesBelow(group),
            (std::vector<std::string>{"Tarnivo-Help.desktop", "Tarnivo-on-the-Web.desktop", "Tarnivo.desktop"}));
  for (const auto& e : fs::directory_iterator(group)) ExpectValidEntry(e.path());
  ExpectValidEntry(env.Data / "desktop-directories" / "Tarnivo.directory");
  EXPECT_NE(ReadFile(group / "Tarnivo.desktop").find("Exec=\"" + dir + "Tarnivo\"\n"), std::string::npos);
  EXPECT_NE(ReadFile(group / "Tarnivo-Help.desktop").find("Exec=xdg-open \"" + dir + "Tarnivo HELP.CHM\"\n"),
            std::string::npos);
  EXPECT_NE(ReadFile(group / "Tarnivo-on-the-Web.desktop").find("Exec=xdg-open https://www.example.com/\n"),
            std::string::npos);

  // Only the group's entries go; a foreign file keeps its folder.
  WriteFile(group / "notes.txt", "mine");
  // Only the group's own entries and its .directory file go. The folder stays for the foreign
  // file, and the call still reports true.
  EXPECT_TRUE(service.ExecuteMacro("[DeleteGroup(Tarnivo)]"));
  EXPECT_EQ(install_test::FilesBelow(group), std::vector<std::string>{"notes.txt"});
  EXPECT_FALSE(fs::exists(env.Data / "desktop-directories" / "Tarnivo.directory"));
  fs::remove(group / "notes.txt");
  // With the folder now empty, deleting the group removes the folder too, and a third delete has
  // no group left to remove.
  EXPECT_TRUE(service.ExecuteMacro("[DeleteGroup(Tarnivo)]"));
  EXPECT_FALSE(fs::exists(group));
  EXPECT_FALSE(service.ExecuteMacro("[DeleteGroup(Tarnivo)]"));  // no such group any more
  // An item needs a group; a command the service does not know fails.
  EXPECT_FALSE(service.ExecuteMacro("[AddItem(/bin/true,x)]"));
  EXPECT_FALSE(service.ExecuteMacro("[ShowGroup(Tarnivo,1)]"));
}

TEST(ProgramGroup, AServiceWithoutAUsableDataFolderDoesNotAnswer) {
  TestHome env;
  WriteFile(env.Root / "plain file", "x");
  // XDG_DATA_HOME points below a plain file, so no data folder can be made there.
  setenv("XDG_DATA_HOME", (env.Root / "plain file" / "share").c_str(), 1);
  os::TProgramGroupService service;
  EXPECT_FALSE(service.OpenLink());
  EXPECT_FALSE(service.Connected());
}
