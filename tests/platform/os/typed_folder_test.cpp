#include "os/typed_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

namespace fs = std::filesystem;

namespace {

// HOME and the working folder as the test sets them, put back afterwards.
class TypedFolder : public ::testing::Test {
protected:
  TypedFolder() : work_(fs::current_path()) {
    if (const char* home = getenv("HOME")) home_ = home;
    fs::create_directories(Work);
    fs::current_path(Work);
    setenv("HOME", "/home/someone", 1);
  }
  ~TypedFolder() override {
    fs::current_path(work_);
    if (home_)
      setenv("HOME", home_->c_str(), 1);
    else
      unsetenv("HOME");
  }
  const fs::path Work = fs::weakly_canonical(fs::path(TARNIVO_TEST_TMP) / "typed_folder");

private:
  fs::path work_;
  std::optional<std::string> home_;
};

}  // namespace

// The typed folder keeps "." and ".." for the system; the resolved one (the setup's install list)
// takes them as the system does. "a/link" leads to "../b/c", so "a/link/.." is "b".
TEST_F(TypedFolder, TheHomeFolderIsExpandedAndTheResultIsAbsoluteWithDotsLeftToTheSystem) {
  fs::remove_all(Work / "a");
  fs::remove_all(Work / "b");
  fs::create_directories(Work / "a");
  fs::create_directories(Work / "b" / "c");
  fs::create_directory_symlink("../b/c", Work / "a" / "link");
  const std::string w = Work.string();
  const struct {
    const char* typed;
    std::string folder;
    std::string resolved;
  } cases[] = {
      {"~", "/home/someone", "/home/someone"},
      {"~/", "/home/someone", "/home/someone"},
      {"~/GIFs", "/home/someone/GIFs", "/home/someone/GIFs"},
      {"~//GIFs/./a/../b/", "/home/someone/GIFs/./a/../b", "/home/someone/GIFs/b"},
      {"/srv/out/", "/srv/out", "/srv/out"},
      {"/srv//out/.", "/srv/out/.", "/srv/out"},
      {"/", "/", "/"},
      {"//srv", "/srv", "/srv"},
      {"/../srv", "/../srv", "/srv"},
      {"GIFs", w + "/GIFs", w + "/GIFs"},
      {"./a/../GIFs", w + "/./a/../GIFs", w + "/GIFs"},
      {"a/link/../out", w + "/a/link/../out", w + "/b/out"},
      {"a/link/./../../b//c/", w + "/a/link/./../../b/c", w + "/b/c"},
      // Another user's home is not looked up: "~user" is a name like any other.
      {"~user/GIFs", w + "/~user/GIFs", w + "/~user/GIFs"},
      {"a/~/b", w + "/a/~/b", w + "/a/~/b"},
      {"", "", ""},
      {"   ", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(os::TypedFolderPath(c.typed).string(), c.folder) << '"' << c.typed << '"';
    EXPECT_EQ(os::ResolvedFolderPath(c.typed).string(), c.resolved) << '"' << c.typed << '"';
  }
  // The system takes the typed folder where the resolved one points.
  ASSERT_TRUE(fs::create_directory(os::TypedFolderPath("a/link/../out")));
  EXPECT_TRUE(fs::is_directory(Work / "b" / "out"));
  EXPECT_FALSE(fs::exists(Work / "a" / "out"));
}

// A relative text lies in a working folder that has to be there; an absolute one or one under the
// home folder does not need it.
TEST_F(TypedFolder, AWorkingFolderThatIsGoneLeavesARelativeTextWithoutAFolder) {
  const fs::path gone = Work / "gone";
  fs::create_directories(gone);
  fs::current_path(gone);
  fs::remove(gone);
  for (const char* typed : {"GIFs", "./GIFs", ".."}) {
    EXPECT_EQ(os::TypedFolderPath(typed), fs::path()) << typed;
    EXPECT_EQ(os::ResolvedFolderPath(typed), fs::path()) << typed;
  }
  EXPECT_EQ(os::TypedFolderPath("/srv/GIFs").string(), "/srv/GIFs");
  EXPECT_EQ(os::TypedFolderPath("~/GIFs").string(), "/home/someone/GIFs");
}

TEST_F(TypedFolder, AHomeAtTheRootOrWithATrailingSeparatorGivesOneSeparator) {
  setenv("HOME", "/", 1);
  EXPECT_EQ(os::TypedFolderPath("~/GIFs").string(), "/GIFs");
  EXPECT_EQ(os::TypedFolderPath("~").string(), "/");
  setenv("HOME", "/home/someone/", 1);
  EXPECT_EQ(os::TypedFolderPath("~/GIFs").string(), "/home/someone/GIFs");
}
