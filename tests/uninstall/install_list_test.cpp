// The install list and the removal rule: which lines name a file the uninstaller may remove, and
// how the removal treats links, folders and files that are gone.
#include <unistd.h>

#include <gtest/gtest.h>

#include "file_removal.h"
#include "install_env.h"
#include "os/install_list.h"

namespace fs = std::filesystem;
using namespace os;
using namespace uninstall;
using install_test::ReadFile;
using install_test::WriteFile;

TEST(InstallList, LinesEndAtCrLfLfOrCrAndTheMarkerMustBeTheWholeFirstLine) {
  EXPECT_EQ(SplitListLines("Pellimor Uninstall\r\n/a\r\n/b\r\n"), (std::vector<std::string>{"Pellimor Uninstall", "/a", "/b"}));
  EXPECT_EQ(SplitListLines("a\nb\rc"), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(SplitListLines("a\r\n\r\nb"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(SplitListLines(""), std::vector<std::string>{});
  EXPECT_TRUE(HasListMarker({"Pellimor Uninstall"}));
  for (const auto& lines : std::vector<std::vector<std::string>>{{}, {"Pellimor Uninstall "}, {"pellimor uninstall"}, {"", "Pellimor Uninstall"}})
    EXPECT_FALSE(HasListMarker(lines));
}

class RemovalScope : public ::testing::Test {
protected:
  void SetUp() override {
    home_ = std::make_unique<install_test::TestHome>();
    root_ = home_->Root;
    install_ = root_ / "Tarnivo";
    outside_ = root_ / "outside";
    fs::create_directories(install_ / "LibAV");
    fs::create_directories(outside_);
    WriteFile(install_ / "Tarnivo", "program");
    WriteFile(install_ / "LibAV" / "libmyutil.so", "library");
    WriteFile(outside_ / "precious", "keep me");
    fs::create_directory_symlink(outside_, install_ / "LibAV" / "escape");
    fs::create_symlink(outside_ / "precious", install_ / "link to precious");
    // The user's own way to the folder may pass through a link above it.
    fs::create_directory_symlink(root_, root_ / "via");
    scope_.InstallFolder = fs::canonical(install_);
    scope_.Launcher = home_->Desktop / "Tarnivo.desktop";
  }
  std::unique_ptr<install_test::TestHome> home_;
  fs::path root_, install_, outside_;
  TRemovalScope scope_;
};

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
      {(home_->Desktop / "Other.desktop").string(), false},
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

TEST_F(RemovalScope, TheRemovalNeverFollowsALinkAndLeavesFoldersAndMissingFilesAlone) {
  auto take = [&](const fs::path& p) {
    auto file = CheckListedPath(scope_, p.string());
    EXPECT_TRUE(file) << p;
    return file ? RemoveListedFile(*file) : TRemoval::Refused;
  };
  // Through a link planted as a folder: refused, and the file outside stays.
  EXPECT_EQ(take(install_ / "LibAV" / "escape" / "precious"), TRemoval::Refused);
  // A link that is itself listed goes as a link; its target stays.
  EXPECT_EQ(take(install_ / "link to precious"), TRemoval::Removed);
  EXPECT_FALSE(fs::exists(fs::symlink_status(install_ / "link to precious")));
  EXPECT_EQ(ReadFile(outside_ / "precious"), "keep me");
  // A folder is never removed; a file where a folder should be is refused.
  EXPECT_EQ(take(install_ / "LibAV"), TRemoval::Refused);
  EXPECT_EQ(take(install_ / "Tarnivo" / "x"), TRemoval::Refused);
  // Gone already, or inside a folder that is gone: nothing to do, and nothing is made.
  EXPECT_EQ(take(install_ / "LibAV" / "gone.so"), TRemoval::Missing);
  EXPECT_EQ(take(install_ / "nofolder" / "gone.so"), TRemoval::Missing);
  // A name longer than the system allows names nothing, as a file or as a folder on the way.
  EXPECT_EQ(take(install_ / "LibAV" / std::string(300, 'x')), TRemoval::Missing);
  EXPECT_EQ(take(install_ / std::string(300, 'y') / "gone.so"), TRemoval::Missing);
  EXPECT_FALSE(fs::exists(install_ / "LibAV" / "gone.so"));
  // A file is removed without being emptied first: another name for it keeps its bytes.
  fs::create_hard_link(install_ / "Tarnivo", outside_ / "hard link");
  EXPECT_EQ(take(install_ / "Tarnivo"), TRemoval::Removed);
  EXPECT_EQ(ReadFile(outside_ / "hard link"), "program");
  EXPECT_TRUE(fs::is_directory(install_ / "LibAV"));
}

TEST_F(RemovalScope, AFolderSwappedForALinkAfterTheCheckStillSendsTheRemovalNowhere) {
  auto file = CheckListedPath(scope_, (install_ / "LibAV" / "precious").string());
  ASSERT_TRUE(file);
  // Between the check and the removal, LibAV becomes a link to the outside folder.
  fs::rename(install_ / "LibAV", root_ / "old LibAV");
  fs::create_directory_symlink(outside_, install_ / "LibAV");
  EXPECT_EQ(RemoveListedFile(*file), TRemoval::Refused);
  EXPECT_EQ(ReadFile(outside_ / "precious"), "keep me");
}
