// The launcher and the menu entries as the desktop reads and starts them: GLib's loader (the one
// GNOME and Xfce use) starts each with `gio launch`, and desktop-file-validate judges its text.
// Install folders whose names are not UTF-8 are the point: the loaders take only UTF-8, so such
// an entry must still be UTF-8 and still start what it names, in its folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "../../setup/install_env.h"
#include "os/desktop_entry.h"
#include "os/desktop_launcher.h"
#include "os/program_group.h"

namespace fs = std::filesystem;
using install_test::Quoted;
using install_test::ReadFile;
using install_test::RunCommand;
using install_test::TestHome;
using install_test::WriteFile;

namespace {

void ExpectValidEntry(const fs::path& file) {
  std::string output;
  int rc = RunCommand("desktop-file-validate " + Quoted(file), &output);
  EXPECT_EQ(rc, 0) << file << "\n" << output << "\n" << ReadFile(file);
  // Empty, not only free of errors: the validator warns about lines that are not UTF-8.
  EXPECT_EQ(output, "") << file << "\n" << ReadFile(file);
}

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
