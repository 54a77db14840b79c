// The launcher and the menu entries as the desktop reads and starts them: GLib's loader (the one
// GNOME and Xfce use) starts each with `gio launch`, and desktop-file-validate judges its text.
// Install folders whose names are not UTF-8, or hold what GLib or the validator take badly in an
// entry, are the point: the loaders take only UTF-8, so such an entry must still be UTF-8 and still
// start what it names, in its folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "../../setup/install_env.h"
#include "valid_desktop_entry.h"
#include "os/desktop_entry.h"
#include "os/desktop_launcher.h"
#include "os/program_group.h"

namespace fs = std::filesystem;
using install_test::ExpectValidEntry;
using install_test::Quoted;
using install_test::ReadFile;
using install_test::RunCommand;
using install_test::TestHome;
using install_test::WriteFile;

namespace {

constexpr const char* kWebPage = "https://www.example.com/tarnivo/100%25/";

// A home whose PATH starts with a stand-in for the desktop's opener, and whose stand-ins write
// what they were started with into records/<name>; gio runs with no session bus to talk to. All
// waits of a test share one deadline.
class LaunchHome {
public:
  LaunchHome() : deadline_(std::chrono::steady_clock::now() + std::chrono::seconds(60)) {
    fs::create_directories(Records());
    WriteFile(env_.Root / "bin" / "xdg-open",
              "#!/bin/sh\n{ printf '%s\\n' \"$#\" \"$@\"; } > " + Quoted(Records() / "xdg-open.part") + " && mv " +
                  Quoted(Records() / "xdg-open.part") + " " + Quoted(Records() / "xdg-open") + "\n");
    fs::permissions(env_.Root / "bin" / "xdg-open", fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    setenv("PATH", ((env_.Root / "bin").string() + ":" + (path ? path : "/usr/bin:/bin")).c_str(), 1);
  }

  TestHome& Env() { return env_; }
  fs::path Records() const { return env_.Root / "records"; }

  // A program at path that records its own name ($0) and its working folder under record.
  void StandIn(const fs::path& path, const std::string& record) const {
    const fs::path part = Records() / (record + ".part");
    WriteFile(path, "#!/bin/sh\n{ printf '%s\\n' \"$0\"; pwd -P; } > " + Quoted(part) + " && mv " + Quoted(part) + " " +
                        Quoted(Records() / record) + "\n");
    fs::permissions(path, fs::perms::owner_all);
  }

  // Starts entry as GLib's loader does and returns what the stand-in recorded under record, or
  // "(nothing)" once the test's deadline has passed. gio returns before what it starts has ended.
  std::string Launch(const fs::path& entry, const std::string& record) {
    fs::remove(Records() / record);
    std::string output;
    const std::string bus = "unix:path=" + (env_.Root / "no-bus").string();
    int rc = RunCommand("env -u DISPLAY -u WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS=" + Quoted(bus) +
                            " GIO_USE_VFS=local gio launch " + Quoted(entry),
                        &output);
    EXPECT_EQ(rc, 0) << entry << "\n" << output << "\n" << ReadFile(entry);
    if (rc != 0) return "(not started)";
    using std::chrono::milliseconds;
    const auto left = std::chrono::duration_cast<milliseconds>(deadline_ - std::chrono::steady_clock::now());
    if (!install_test::WaitUntil([&] { return fs::exists(Records() / record); }, std::max(left, milliseconds(0))))
      return "(nothing)";
    return ReadFile(Records() / record);
  }

private:
  TestHome env_;
  std::chrono::steady_clock::time_point deadline_;
};

}  // namespace

TEST(DesktopEntryText, AValueThatIsNotUtf8HasEachIllFormedPartReplaced) {
  // One U+FFFD for each maximal part that cannot be read, as Python's decoder gives.
  const std::string r = "\xEF\xBF\xBD";
  const struct {
    const char* in;
    std::string out;
  } cases[] = {
      {"Dok\xFCmente", "Dok" + r + "mente"},
      {"\xE2\x28\xA1", r + "(" + r},
      {"\xC0\xAF", r + r},                    // overlong '/'
      {"\xE0\x80\xAF", r + r + r},            // overlong '/' in three bytes
      {"\xED\xA0\x80", r + r + r},            // a surrogate
      {"\xF4\x90\x80\x80", r + r + r + r},    // above U+10FFFF
      {"\xF8\x88\x80\x80\x80", r + r + r + r + r},
      {"a\xF0\x9F\x98", "a" + r},             // a sequence that breaks off at the end
      {"\xE2\x82 \xC2", r + " " + r},
      {"a\xE2\x82\xAC\xF0\x9F\x98\x80\xEF\xBF\xBF", "a\xE2\x82\xAC\xF0\x9F\x98\x80\xEF\xBF\xBF"},  // well-formed
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(os::Utf8Text(c.in), c.out) << c.in;
  EXPECT_EQ(os::DesktopEntryText({{"Name", "Dok\xFCmente\\"}}), "[Desktop Entry]\nName=Dok" + r + "mente\\\\\n");
}

TEST(DesktopEntryText, NamesThatAreNotUtf8MakeValidEntries) {
  TestHome env;
  std::error_code ec;
  const fs::path launcher = os::WriteDesktopLauncher(env.Desktop, "Tarnivo \xFC", "/opt/Tarnivo/Tarnivo", ec);
  ASSERT_FALSE(launcher.empty()) << ec.message();
  ExpectValidEntry(launcher);
  EXPECT_NE(ReadFile(launcher).find("\nName=Tarnivo \xEF\xBF\xBD\n"), std::string::npos) << ReadFile(launcher);

  fs::path install = env.Root / "Dok\xFCmente";
  fs::create_directories(install);
  WriteFile(install / "Hilfe \xFC.chm", "<html></html>");
  os::TProgramGroupService service;
  ASSERT_TRUE(service.OpenLink());
  // The item's name is its file's name when none is given.
  ASSERT_TRUE(service.ExecuteMacro("[CreateGroup(\"Tarnivo \xFC\")][AddItem(" +
                                   os::QuoteGroupArgument((install / "Hilfe \xFC.chm").string()) + ")]"));
  const fs::path directory = service.GroupFile("Tarnivo \xFC");
  const fs::path item = service.GroupFolder("Tarnivo \xFC") / "Hilfe--.chm.desktop";
  ExpectValidEntry(directory);
  ExpectValidEntry(item);
  EXPECT_NE(ReadFile(directory).find("\nName=Tarnivo \xEF\xBF\xBD\n"), std::string::npos) << ReadFile(directory);
  EXPECT_NE(ReadFile(item).find("\nName=Hilfe \xEF\xBF\xBD.chm\n"), std::string::npos) << ReadFile(item);
}

// For each folder, the entries the setup makes: the desktop launcher, and the group with the
// program, its help, the uninstaller and the web page. Each is started by gio: the programs run
// in their folder under their own name, the opener is handed the document's name, byte for byte.
TEST(DesktopEntryLaunch, TheLauncherAndTheMenuEntriesStartWhatTheyNameInItsFolder) {
  const struct {
    const char* folder;  // below the home folder
    const char* program;
    const char* help;
  } cases[] = {
      {"Dok\xFCmente/Tarnivo", "Tarnivo", "Tarnivo HELP.CHM"},  // Latin-1
      {"\xE2\x28\xA1/Tarnivo", "Tarnivo", "Tarnivo HELP.CHM"},  // a broken UTF-8 sequence
      // What the shell, printf, the Exec key and the string value each take for their own.
      {"Dok\xFC 'q' \"d\" $x `y` \\z %u 100% -a/Tarnivo", "Tarnivo", "Tarnivo HELP.CHM"},
      // $(…) would drop the line feeds at the ends of these names.
      {"Dok\xFC\n", "Tarnivo\n", "HELP.CHM\n"},
      // UTF-8 names keep their Exec and Path, a tab among them.
      {"Dok\xC3\xBCmente/Tarnivo", "Tarnivo", "Tarnivo HELP.CHM"},
      {"Dok\xC3\xBC 'q' \"d\" $x `y` \\z/Tarnivo", "Tarnivo", "Tarnivo HELP.CHM"},
      {"Doku\tmente/Tarnivo", "Tarnivo", "Tarnivo\tHELP.CHM"},
      // But not with a '%': GLib looks for the program under its name as Exec spells it, "%%" and
      // all. Nor with another control character, which no string value may hold raw.
      {"Doku%mente/Tarnivo", "Tarnivo", "Tarnivo HELP.CHM"},
      {"Doku\x01\x7Fmente/Tarnivo", "Tarnivo", "Tarnivo\x1BHELP.CHM"},
      {"Dok\xC3\xBC\n", "Tarnivo\n", "HELP.CHM\n"},
  };
  LaunchHome home;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    const fs::path install = home.Env().Home / c.folder;
    fs::create_directories(install);
    home.StandIn(install / c.program, "Tarnivo");
    home.StandIn(install / "Uninstall", "Uninstall");
    WriteFile(install / c.help, "<html></html>");
    const std::string here = fs::canonical(install).string() + "\n";
    const std::string dir = install.string() + "/";

    std::error_code ec;
    const fs::path launcher = os::WriteDesktopLauncher(home.Env().Desktop, "Tarnivo", install / c.program, ec);
    ASSERT_FALSE(launcher.empty()) << ec.message();

    os::TProgramGroupService service;
    ASSERT_TRUE(service.OpenLink());
    ASSERT_TRUE(service.ExecuteMacro("[CreateGroup(Tarnivo,Tarnivo)]"));
    const auto item = [](const std::string& commandLine, const char* name) {
      return "[AddItem(" + os::QuoteGroupArgument(commandLine) + "," + name + ")]";
    };
    ASSERT_TRUE(service.ExecuteMacro(item(dir + c.program, "Tarnivo") + item(dir + c.help, "Tarnivo Help") +
                                     item(dir + "Uninstall", "Uninstall") + item(kWebPage, "Tarnivo on the Web")));
    const fs::path group = service.GroupFolder("Tarnivo");
    ASSERT_EQ(install_test::FilesBelow(group),
              (std::vector<std::string>{"Tarnivo-Help.desktop", "Tarnivo-on-the-Web.desktop", "Tarnivo.desktop",
                                        "Uninstall.desktop"}));

    ExpectValidEntry(launcher);
    ExpectValidEntry(service.GroupFile("Tarnivo"));
    for (const auto& e : fs::directory_iterator(group)) ExpectValidEntry(e.path());

    const std::string program = dir + c.program + "\n" + here;
    EXPECT_EQ(home.Launch(launcher, "Tarnivo"), program);
    EXPECT_EQ(home.Launch(group / "Tarnivo.desktop", "Tarnivo"), program);
    EXPECT_EQ(home.Launch(group / "Uninstall.desktop", "Uninstall"), dir + "Uninstall\n" + here);
    EXPECT_EQ(home.Launch(group / "Tarnivo-Help.desktop", "xdg-open"), "1\n" + dir + c.help + "\n");
    EXPECT_EQ(home.Launch(group / "Tarnivo-on-the-Web.desktop", "xdg-open"), std::string("1\n") + kWebPage + "\n");
  }
}

// A UTF-8 folder keeps the entries it had: the program as Exec's one argument, and Path; a
// document keeps xdg-open with its name, a '%' in it as well.
TEST(DesktopEntryLaunch, AUtf8FolderKeepsExecAndPath) {
  const struct {
    const char* program;
    const char* text;
  } cases[] = {
      {"/home/u/Dok\xC3\xBCmente/Tarnivo/Tarnivo",
       "Exec=/home/u/Dok\xC3\xBCmente/Tarnivo/Tarnivo\nPath=/home/u/Dok\xC3\xBCmente/Tarnivo\n"},
      {"/home/u/a \\b\t/Tarnivo", "Exec=\"/home/u/a \\\\\\\\b\\t/Tarnivo\"\nPath=/home/u/a \\\\b\\t\n"},
  };
  for (const auto& c : cases) {
    EXPECT_NE(os::LauncherText("Tarnivo", c.program).find("\n" + std::string(c.text) + "Terminal=false\n"),
              std::string::npos)
        << os::LauncherText("Tarnivo", c.program);
  }
  EXPECT_EQ(os::DesktopOpenExec("/home/u/100%/Tarnivo HELP.CHM"), "xdg-open \"/home/u/100%%/Tarnivo HELP.CHM\"");
  EXPECT_EQ(os::DesktopOpenExec(kWebPage), "xdg-open https://www.example.com/tarnivo/100%%25/");
}
