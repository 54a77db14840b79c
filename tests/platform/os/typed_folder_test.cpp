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

TEST_F(TypedFolder, TheHomeFolderIsExpandedAndTheResultIsAbsoluteAndNormal) {
  const struct {
    const char* typed;
    std::string folder;
  } cases[] = {
      {"~", "/home/someone"},
      {"~/", "/home/someone"},
      {"~/GIFs", "/home/someone/GIFs"},
      {"~//GIFs/./a/../b/", "/home/someone/GIFs/b"},
      {"/srv/out/", "/srv/out"},
      {"/srv//out/.", "/srv/out"},
      {"/", "/"},
      {"//srv", "/srv"},
      {"GIFs", (Work / "GIFs").string()},
      {"./a/../GIFs", (Work / "GIFs").string()},
      // Another user's home is not looked up: "~user" is a name like any other.
      {"~user/GIFs", (Work / "~user" / "GIFs").string()},
      {"a/~/b", (Work / "a" / "~" / "b").string()},
      {"", ""},
      {"   ", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(os::TypedFolderPath(c.typed).string(), c.folder) << '"' << c.typed << '"';
}

TEST_F(TypedFolder, AHomeAtTheRootOrWithATrailingSeparatorGivesOneSeparator) {
  setenv("HOME", "/", 1);
  EXPECT_EQ(os::TypedFolderPath("~/GIFs").string(), "/GIFs");
  EXPECT_EQ(os::TypedFolderPath("~").string(), "/");
  setenv("HOME", "/home/someone/", 1);
  EXPECT_EQ(os::TypedFolderPath("~/GIFs").string(), "/home/someone/GIFs");
}
