#include "os/program_folder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;

TEST(ProgramFolder, IsTheFolderOfTheRunningExecutable) {
  EXPECT_EQ(fs::canonical(os::ProgramFolder()), fs::canonical(fs::path(TARNIVO_BUILD_DIR) / "tests"));
}

TEST(ProgramFolder, TrailingSeparatorIsAddedOnce) {
  EXPECT_EQ(os::IncludeTrailingPathDelimiter("/opt/tarnivo"), "/opt/tarnivo/");
  EXPECT_EQ(os::IncludeTrailingPathDelimiter("/opt/tarnivo/"), "/opt/tarnivo/");
  EXPECT_EQ(os::IncludeTrailingPathDelimiter(""), "/");
}

TEST(FindFileIgnoringCase, PrefersTheExactNameThenAnyCaseThenTheGivenName) {
  fs::path dir = fs::path(TARNIVO_TEST_TMP) / "find_file_ignoring_case";
  fs::remove_all(dir);
  fs::create_directories(dir);
  // Only the installation's spelling exists: it is found.
  std::ofstream(dir / "Tarnivo HELP.CHM") << "x";
  EXPECT_EQ(os::FindFileIgnoringCase(dir, "Tarnivo Help.CHM"), dir / "Tarnivo HELP.CHM");
  // The exact spelling wins when both exist.
  std::ofstream(dir / "Tarnivo Help.CHM") << "x";
  EXPECT_EQ(os::FindFileIgnoringCase(dir, "Tarnivo Help.CHM"), dir / "Tarnivo Help.CHM");
  // Nothing matches: the given name, so the opener reports the missing file itself.
  EXPECT_EQ(os::FindFileIgnoringCase(dir, "Other.chm"), dir / "Other.chm");
  EXPECT_EQ(os::FindFileIgnoringCase(dir / "missing-folder", "a"), dir / "missing-folder" / "a");
}
