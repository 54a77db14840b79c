// The removal of a listed file: how it treats links, folders and files that are gone. Which lines
// name a file of the installation, and the walk, are tested with the list in tests/platform/os.
#include <unistd.h>

#include <gtest/gtest.h>

#include "file_removal.h"
#include "hostile_install_tree.h"
#include "install_env.h"
#include "os/install_list.h"

namespace fs = std::filesystem;
using namespace os;
using namespace uninstall;
using install_test::ReadFile;
using install_test::WriteFile;

using RemovalScope = install_tree_test::HostileInstallTree;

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
