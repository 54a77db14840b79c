// The list an earlier installation left in the folder, read as the outside input it is: only lines
// that still name a file of the installation (or the launcher) are kept, spelled as this run
// spells the folder, each once.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "install_env.h"
#include "standing_list.h"

namespace fs = std::filesystem;
using install_test::WriteFile;
using setup::StandingListLines;

namespace {

class StandingList : public ::testing::Test {
protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root = fs::path(TARNIVO_TEST_TMP) / "standing" / info->name();
    fs::remove_all(root);
    install = root / "Programs" / "Tarnivo";
    desktop = root / "Desktop";
    for (const char* f : {"Tarnivo", "LibAV/libavcodec.so.58", "LibAV/libavcodec.so.59"}) WriteFile(install / f, f);
    WriteFile(install / "Tarnivo\xff", "a name that is no UTF-8");
    WriteFile(desktop / "Tarnivo.desktop", "[Desktop Entry]\n");
    WriteFile(root / "Other Desktop" / "Tarnivo.desktop", "[Desktop Entry]\n");
    WriteFile(root / "outside" / "precious", "keep me");
    fs::create_directory_symlink(root / "outside", install / "LibAV" / "escape");
    fs::create_symlink(root / "outside" / "precious", install / "link");
    // Another way to the same folder: a link to the folder above it.
    fs::create_directory_symlink(root / "Programs", root / "Shortcut");
  }

  using Lines = std::vector<std::string>;
  std::string Folder() const { return install.string() + "/"; }
  static std::string Q(const fs::path& p) { return p.string(); }
  Lines Read() const { return StandingListLines(install / "Uninstall.txt", Folder(), desktop / "Tarnivo.desktop"); }

  fs::path root, install, desktop;
};

}  // namespace

TEST_F(StandingList, OnlyExistingFilesOfTheInstallationAndTheLauncherAreKept) {
  const struct {
    std::string line;
    std::string kept;  // empty: left out
  } cases[] = {
      {(install / "Tarnivo").string(), Q(install / "Tarnivo")},
      {(install / "LibAV/libavcodec.so.58").string(), Q(install / "LibAV/libavcodec.so.58")},
      {(desktop / "Tarnivo.desktop").string(), Q(desktop / "Tarnivo.desktop")},
      // The same folder reached another way is spelled as this run spells it.
      {(root / "Shortcut" / "Tarnivo" / "LibAV/libavcodec.so.59").string(), Q(install / "LibAV/libavcodec.so.59")},
      // A listed link is a file of its own: the uninstaller removes the link, not its target.
      {(install / "link").string(), Q(install / "link")},
      {"/etc/passwd", {}},
      {(root / "outside" / "precious").string(), {}},
      {(root / "Other Desktop" / "Tarnivo.desktop").string(), {}},
      {(install / "LibAV" / "escape" / "precious").string(), {}},  // through a link below the folder
      {(install / "LibAV" / ".." / ".." / "outside" / "precious").string(), {}},
      {install.string() + "//Tarnivo", {}},
      {"Tarnivo", {}},
      {"", {}},
      {(install / "LibAV").string(), {}},  // a folder
      {install.string(), {}},
      {(install / "LibAV/libavcodec.so.57").string(), {}},  // gone already
      {(install / "Uninstall.txt").string(), {}},           // the list: always the new list's last line
      {(root / "Shortcut" / "Tarnivo" / "Uninstall.txt").string(), {}},
      {"Pellimor Uninstall", {}},
      // A line is a path's bytes, UTF-8 or not.
      {install.string() + "/Tarnivo\xff", Q(install / "Tarnivo\xff")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    WriteFile(install / "Uninstall.txt", "Pellimor Uninstall\r\n" + c.line + "\r\n");
    EXPECT_EQ(Read(), c.kept.empty() ? Lines() : Lines{c.kept});
  }
  // The outside file is where it was.
  EXPECT_EQ(install_test::ReadFile(root / "outside" / "precious"), "keep me");
}

// A desktop folder named in Latin-1 ("Bureau" with an e acute): its launcher's line is kept as the
// bytes that name it.
TEST_F(StandingList, ALauncherInADesktopFolderWhoseNameIsNotUtf8IsKeptByteForByte) {
  const fs::path latin1 = root / "Bureau\xe9" / "Tarnivo.desktop";
  WriteFile(latin1, "[Desktop Entry]\n");
  WriteFile(install / "Uninstall.txt", "Pellimor Uninstall\r\n" + latin1.string() + "\r\n");
  EXPECT_EQ(StandingListLines(install / "Uninstall.txt", Folder(), latin1), Lines{latin1.string()});
}

TEST_F(StandingList, EachLineIsKeptOnceInTheListsOrderWhateverEndsItsLines) {
  const std::string a = (install / "Tarnivo").string(), b = (install / "LibAV/libavcodec.so.58").string();
  const std::string same = (root / "Shortcut" / "Tarnivo" / "Tarnivo").string();
  WriteFile(install / "Uninstall.txt", "Pellimor Uninstall\n" + a + "\r" + b + "\r\n" + a + "\n" + same + "\r\n" + b);
  EXPECT_EQ(Read(), (Lines{a, b}));
}

TEST_F(StandingList, NothingIsReadFromAFileThatIsNoInstallList) {
  const std::string line = (install / "Tarnivo").string() + "\r\n";
  const struct {
    const char* what;
    std::function<void()> make;
  } cases[] = {
      {"no file", [] {}},
      {"no marker", [&] { WriteFile(install / "Uninstall.txt", line); }},
      {"another first line", [&] { WriteFile(install / "Uninstall.txt", "Pellimor Uninstall \r\n" + line); }},
      {"empty", [&] { WriteFile(install / "Uninstall.txt", ""); }},
      {"a link to a list", [&] {
         WriteFile(root / "outside" / "list.txt", "Pellimor Uninstall\r\n" + line);
         fs::create_symlink(root / "outside" / "list.txt", install / "Uninstall.txt");
       }},
      {"a folder", [&] { fs::create_directories(install / "Uninstall.txt"); }},
      {"far larger than a list", [&] {
         std::string text = "Pellimor Uninstall\r\n";
         while (text.size() <= (1u << 20)) text += line;
         WriteFile(install / "Uninstall.txt", text);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(install / "Uninstall.txt");
    c.make();
    EXPECT_TRUE(Read().empty());
  }
}

TEST_F(StandingList, APipeAtTheListsNameIsNotWaitedOn) {
  ASSERT_EQ(mkfifo((install / "Uninstall.txt").c_str(), 0600), 0);
  auto read = std::async(std::launch::async, [this] { return Read(); });
  ASSERT_EQ(read.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_TRUE(read.get().empty());
}
