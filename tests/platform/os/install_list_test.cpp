// The install list as both programs read it, the rule of which of its lines name a file of the
// installation, and the walk to such a file. Every reading here runs on the test's own thread: a
// reader that waits on what was planted at the list's name hangs the test until ctest ends it.
#include "os/install_list.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "gdi/file_replace.h"
#include "hostile_install_tree.h"

namespace fs = std::filesystem;
using namespace os;

namespace {

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A folder of the test's own, made afresh for each case.
fs::path TestFolder() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const fs::path root = fs::path(TARNIVO_TEST_TMP) / "install_list" / (std::string(info->test_suite_name()) + "." + info->name());
  fs::remove_all(root);
  fs::create_directories(root);
  return fs::canonical(root);
}

// A list of exactly size bytes: the marker, then lines of one listed path padded out.
std::string ListOfSize(std::size_t size) {
  std::string text = std::string(kListMarker) + "\r\n";
  const std::string line = "/opt/Tarnivo/Tarnivo\r\n";
  while (text.size() + line.size() <= size) text += line;
  text += std::string(size - text.size(), 'x');
  return text;
}

}  // namespace

TEST(InstallList, TheTextEndsEveryLineWithCrLfAndKeepsItsBytesAsTheyAre) {
  const std::vector<std::string> lines{kListMarker, "/opt/caf\xE9/Tarnivo", "/opt/caf\xE9/Uninstall.txt"};
  const std::optional<std::string> text = InstallListText(lines);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, "Pellimor Uninstall\r\n/opt/caf\xE9/Tarnivo\r\n/opt/caf\xE9/Uninstall.txt\r\n");
  EXPECT_EQ(SplitListLines(*text), lines);
}

// Whoever hands it a path, no line of the list can be split into two, nor quietly left out: a
// list with a line that holds a line break has no text at all.
TEST(InstallList, AListWithALineThatHoldsALineBreakHasNoText) {
  for (const char* line : {"/home/u/Desk\r/Tarnivo.desktop", "/home/u/De\nsk/Tarnivo.desktop", "/home/u/Desk\r\n", "\r"}) {
    SCOPED_TRACE(line);
    EXPECT_FALSE(InstallListText({kListMarker, "/opt/Tarnivo/Tarnivo", line, "/opt/Tarnivo/Uninstall.txt"}));
  }
  EXPECT_TRUE(InstallListText({kListMarker, "/opt/Tarnivo/Tarnivo", "/opt/Tarnivo/Uninstall.txt"}));
}

TEST(InstallList, LinesEndAtCrLfLfOrCrAndTheMarkerMustBeTheWholeFirstLine) {
  EXPECT_EQ(SplitListLines("Pellimor Uninstall\r\n/a\r\n/b\r\n"), (std::vector<std::string>{"Pellimor Uninstall", "/a", "/b"}));
  EXPECT_EQ(SplitListLines("a\nb\rc"), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(SplitListLines("a\r\n\r\nb"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(SplitListLines(""), std::vector<std::string>{});
  EXPECT_TRUE(HasListMarker({"Pellimor Uninstall"}));
  for (const auto& lines : std::vector<std::vector<std::string>>{{}, {"Pellimor Uninstall "}, {"pellimor uninstall"}, {"", "Pellimor Uninstall"}})
    EXPECT_FALSE(HasListMarker(lines));
}

TEST(InstallList, OnlyARegularFileAtItsOwnNameOfAtMostOneMebibyteWithTheMarkerIsRead) {
  const fs::path root = TestFolder();
  const fs::path list = root / "Uninstall.txt";
  const std::string written = "Pellimor Uninstall\r\n/opt/Tarnivo/Tarnivo\r\n/opt/Tarnivo/Uninstall.txt\r\n";
  WriteFile(root / "elsewhere" / "Uninstall.txt", written);
  const std::string kLink = "it is a link", kNotRegular = "it is not a regular file",
                    kTooLarge = "it is larger than any install list";
  const struct {
    const char* what;
    std::function<void()> make;
    std::string refusal;  // empty: read
    std::vector<std::string> lines;
  } cases[] = {
      {"as the setup writes it", [&] { WriteFile(list, written); }, "",
       {"Pellimor Uninstall", "/opt/Tarnivo/Tarnivo", "/opt/Tarnivo/Uninstall.txt"}},
      {"CR, LF and CR LF line ends", [&] { WriteFile(list, "Pellimor Uninstall\r/a\n/b\r\n\r\n/c"); }, "",
       {"Pellimor Uninstall", "/a", "/b", "", "/c"}},
      {"a pipe", [&] { ASSERT_EQ(::mkfifo(list.c_str(), 0600), 0); }, kNotRegular, {}},
      {"a link to /dev/zero", [&] { fs::create_symlink("/dev/zero", list); }, kLink, {}},
      {"a link to a real list elsewhere", [&] { fs::create_symlink(root / "elsewhere" / "Uninstall.txt", list); }, kLink, {}},
      {"a folder", [&] { fs::create_directory(list); }, kNotRegular, {}},
      {"2 MiB", [&] { WriteFile(list, ListOfSize(std::size_t{2} << 20)); }, kTooLarge, {}},
      {"1 MiB and one byte", [&] { WriteFile(list, ListOfSize(kLargestList + 1)); }, kTooLarge, {}},
      {"empty", [&] { WriteFile(list, ""); }, "it is empty", {}},
      {"no marker", [&] { WriteFile(list, "/opt/Tarnivo/Tarnivo\r\nPellimor Uninstall\r\n"); }, "its first line is not the install list's marker", {}},
      {"nothing there", [] {}, "it does not exist", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(list);
    c.make();
    const TInstallListText read = ReadInstallList(list);
    EXPECT_EQ(read.Refusal, c.refusal);
    EXPECT_EQ(read.Usable, c.refusal.empty());
    EXPECT_EQ(read.Lines, c.lines);
    if (!read.Usable) {
      EXPECT_TRUE(read.Text.empty());
    }
  }
  // A list of exactly the largest size is read whole.
  fs::remove_all(list);
  WriteFile(list, ListOfSize(kLargestList));
  const TInstallListText largest = ReadInstallList(list);
  EXPECT_TRUE(largest.Usable) << largest.Refusal;
  EXPECT_EQ(largest.Text.size(), kLargestList);
  EXPECT_EQ(largest.Lines.front(), kListMarker);
  // What the links led to is as it was.
  EXPECT_EQ(ReadFile(root / "elsewhere" / "Uninstall.txt"), written);
}

using RemovalScope = install_tree_test::HostileInstallTree;

TEST_F(RemovalScope, OnlyNormalPathsBelowTheFolderAndTheOneLauncherAreTaken) {
  const std::string in = install_.string();
  const struct {
    std::string line;
    bool taken;
  } cases[] = {
      {in + "/Tarnivo", true},
      {in + "/LibAV/libmyutil.so", true},
      {in + "/LibAV/gone.so", true},
      {(root_ / "via" / "Tarnivo" / "Tarnivo").string(), true},
      {scope_.Launcher.string(), true},
      {in, false},
      {in + "/", false},
      {in + "/../outside/precious", false},
      {in + "/LibAV/../Tarnivo", false},
      {in + "/./Tarnivo", false},
      {in + "//Tarnivo", false},
      {(outside_ / "precious").string(), false},
      {root_.string() + "/TarnivoX/Tarnivo", false},
      {(root_ / "Desktop" / "Other.desktop").string(), false},
      {"Tarnivo", false},
      {"", false},
      {std::string("/tmp/a\0b", 8), false},
  };
  for (const auto& c : cases) EXPECT_EQ(CheckListedPath(scope_, c.line).has_value(), c.taken) << c.line;

  auto file = CheckListedPath(scope_, (root_ / "via" / "Tarnivo" / "LibAV" / "libmyutil.so").string());
  ASSERT_TRUE(file);
  EXPECT_EQ(file->Root, scope_.InstallFolder);
  EXPECT_EQ(file->Parts, (std::vector<std::string>{"LibAV", "libmyutil.so"}));
}

TEST_F(RemovalScope, TheWalkFollowsNoLinkBelowTheRootAndTellsWhatIsAtTheName) {
  WriteFile(install_ / "plain", "x");
  const struct {
    std::vector<std::string> parts;
    TListedState state;
    bool reached;  // the folder that holds the name was opened
  } cases[] = {
      {{"Tarnivo"}, TListedState::File, true},
      {{"LibAV", "libmyutil.so"}, TListedState::File, true},
      {{"link to precious"}, TListedState::File, true},  // a listed link is a file of its own
      {{"LibAV", "escape"}, TListedState::File, true},
      {{"LibAV"}, TListedState::Folder, true},
      {{"LibAV", "gone.so"}, TListedState::Missing, true},
      {{"LibAV", std::string(300, 'x')}, TListedState::Missing, true},
      {{"nofolder", "gone.so"}, TListedState::NoFolder, false},
      {{std::string(300, 'y'), "gone.so"}, TListedState::NoFolder, false},
      {{"LibAV", "escape", "precious"}, TListedState::Refused, false},
      {{"link to precious", "x"}, TListedState::Refused, false},
      {{"plain", "x"}, TListedState::Refused, false},
      {{}, TListedState::Refused, false},
  };
  for (const auto& c : cases) {
    std::string named;
    for (const std::string& p : c.parts) named += "/" + p.substr(0, 20);
    SCOPED_TRACE(named);
    const TListedFolder folder = WalkToListedFile({install_, c.parts});
    EXPECT_EQ(folder.State, c.state);
    EXPECT_EQ(folder.Fd() >= 0, c.reached);
  }
  // The root itself is the user's: it may be named through a link.
  EXPECT_EQ(WalkToListedFile({root_ / "via" / "Tarnivo", {"LibAV", "libmyutil.so"}}).State, TListedState::File);
  EXPECT_EQ(WalkToListedFile({root_ / "gone", {"Tarnivo"}}).State, TListedState::NoFolder);
}

TEST_F(RemovalScope, WhatIsWrittenThroughTheWalkedFolderLandsThereAfterTheWayIsSwappedForALink) {
  const TListedFolder folder = WalkToListedFile({install_, {"LibAV", "new.so"}});
  ASSERT_EQ(folder.State, TListedState::Missing);
  // Between the walk and the write, LibAV becomes a link to the outside folder.
  fs::rename(install_ / "LibAV", install_ / "old LibAV");
  fs::create_directory_symlink(outside_, install_ / "LibAV");
  std::error_code ec;
  ASSERT_TRUE(ReplaceFileAt(folder.Fd(), "new.so", "new", std::nullopt, ec)) << ec.message();
  EXPECT_EQ(ReadFile(install_ / "old LibAV" / "new.so"), "new");
  EXPECT_FALSE(fs::exists(outside_ / "new.so"));
}
