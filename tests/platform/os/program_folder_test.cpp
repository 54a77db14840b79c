#include "os/program_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "mount_namespace.h"

namespace fs = std::filesystem;

TEST(ProgramFolder, IsTheFolderOfTheRunningExecutable) {
  EXPECT_EQ(fs::canonical(os::ProgramFolder()), fs::canonical(fs::path(TARNIVO_BUILD_DIR) / "tests"));
}

// Without /proc (an empty one mounted over it, as in a bare container) the folder is still the
// program's, never the working folder: the program's video libraries, settings and help are found
// there, and nothing is loaded or stored from wherever the user stands. Started by a relative path,
// whose working folder may have been moved since, it is not known at all.
TEST(ProgramFolder, WithoutProcItIsTheFolderOfTheFileTheKernelRanNotTheWorkingFolder) {
  if (!std::getenv("TARNIVO_NO_PROC_NAMESPACE")) {
    mount_namespace::RunAgainInAMountNamespace("TARNIVO_NO_PROC_NAMESPACE");
    if (!HasFailure() && !IsSkipped())
      mount_namespace::RunAgainInAMountNamespace("TARNIVO_NO_PROC_NAMESPACE", mount_namespace::TStart::RelativePath);
    return;
  }
  if (std::string why; !mount_namespace::InAMountNamespaceOfOurOwn(why)) GTEST_FAIL() << "nothing is mounted: " << why;
  const fs::path tests = fs::canonical(fs::path(TARNIVO_BUILD_DIR) / "tests");
  const fs::path elsewhere = fs::path(TARNIVO_TEST_TMP) / "program_folder_elsewhere";
  fs::create_directories(elsewhere);
  const fs::path before = fs::current_path();
  fs::current_path(elsewhere);
  {
    const mount_namespace::TEmptyProc proc;
    if (!proc.Mounted()) GTEST_SKIP() << "no empty /proc can be mounted here: " << proc.Why();
    if (std::getenv(mount_namespace::kRelativeStart))
      EXPECT_EQ(os::ProgramFolder(), fs::path());
    else
      EXPECT_EQ(os::ProgramFolder(), tests);  // started by its full path, as ctest starts it
  }
  fs::current_path(before);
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
