#include "os/shell_open.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

TEST(ShellOpen, TheSeamReceivesEveryRequestAndCanBeTakenBackOut) {
  std::vector<os::ShellRequest> seen;
  auto before = os::SetShellOpener([&](const os::ShellRequest& r) {
    seen.push_back(r);
    return true;
  });
  EXPECT_FALSE(before);
  EXPECT_TRUE(os::ShellOpen(os::ShellVerb::Open, "/tmp/a file.chm"));
  EXPECT_TRUE(os::ShellOpen(os::ShellVerb::Default, "https://www.example.com/"));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].Verb, os::ShellVerb::Open);
  EXPECT_EQ(seen[0].Target, "/tmp/a file.chm");
  EXPECT_EQ(seen[1].Verb, os::ShellVerb::Default);
  EXPECT_TRUE(os::SetShellOpener({}));
}

TEST(ShellOpen, OnlyAUriSchemeIsWrittenInLowerCase) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"MAILTO:support@example.org", "mailto:support@example.org"},
      {"HTTPS://WWW.Example.COM/Path", "https://WWW.Example.COM/Path"},
      {"/home/u/Tarnivo HELP.CHM", "/home/u/Tarnivo HELP.CHM"},
      {"C:relative", "C:relative"},
      {"not a scheme:x", "not a scheme:x"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(os::DesktopTarget(c.in), c.out) << c.in;
}

// An opener may read ".." as text; the system takes it after a link as the parent of the link's
// target. A folder with "." or ".." goes to the opener as the system reaches it.
TEST(ShellOpen, AFolderWithDotsGoesToTheOpenerAsTheSystemReachesIt) {
  const fs::path root = fs::path(TARNIVO_TEST_TMP) / "opener_folder";
  fs::remove_all(root);
  fs::create_directories(root / "GIFs" / "Deep");
  fs::create_directory_symlink(root / "GIFs" / "Deep", root / "Link");
  const std::string r = fs::canonical(root).string();
  const struct {
    std::string in, out;
  } cases[] = {
      {r + "/GIFs/", r + "/GIFs/"},
      {r + "/Link/../More/", r + "/GIFs/More/"},
      {r + "/Link/..", r + "/GIFs"},
      {r + "/GIFs/./Deep/", r + "/GIFs/Deep/"},
      {"/..", "/"},
      {"/../", "/"},
      {"relative/../x/", "relative/../x/"},
  };
  for (const auto& c : cases) EXPECT_EQ(os::OpenerFolder(c.in), c.out) << c.in;
}

// A stand-in xdg-open on PATH writes its arguments, one per line, so the test sees exactly what
// the desktop's opener would be given; every run also adds its first argument to a list of calls.
class DesktopOpener : public ::testing::Test {
protected:
  void SetUp() override {
    // One folder per test: ctest runs the cases side by side.
    dir_ = fs::path(TARNIVO_TEST_TMP) / (std::string("shell_open_") +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    log_ = dir_ / "args.txt";
    calls_ = dir_ / "calls.txt";
    std::ofstream script(dir_ / "xdg-open");
    script << "#!/bin/sh\nprintf '[%s]\\n' \"$1\" >> '" << calls_.string() << "'\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << log_.string() << ".part'\n"
           << "mv '" << log_.string() << ".part' '" << log_.string() << "'\n";
    script.close();
    fs::permissions(dir_ / "xdg-open", fs::perms::owner_all);
    oldPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (dir_.string() + ":" + oldPath_).c_str(), 1);
  }
  void TearDown() override { setenv("PATH", oldPath_.c_str(), 1); }

  std::string WaitForLog() {
    for (int i = 0; i < 500 && !fs::exists(log_); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(log_);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  fs::path dir_, log_, calls_;
  std::string oldPath_;
};

TEST_F(DesktopOpener, PassesTheTargetAsOneArgumentWithoutAShell) {
  const std::string target = dir_.string() + "/odd $(touch pwned) `x`; name.chm";
  EXPECT_TRUE(os::DesktopShellOpen({os::ShellVerb::Open, target}));
  EXPECT_EQ(WaitForLog(), target + "\n");
  EXPECT_FALSE(fs::exists("pwned"));
}

TEST_F(DesktopOpener, HandsMailLinksOverWithALowerCaseScheme) {
  EXPECT_TRUE(os::DesktopShellOpen({os::ShellVerb::Open, "MAILTO:support@example.org"}));
  EXPECT_EQ(WaitForLog(), "mailto:support@example.org\n");
}

TEST_F(DesktopOpener, RefusesTargetsTheOpenerWouldReadAsOptions) {
  EXPECT_FALSE(os::DesktopShellOpen({os::ShellVerb::Open, ""}));
  EXPECT_FALSE(os::DesktopShellOpen({os::ShellVerb::Open, "--help"}));
  // An opener started for either refusal would have started before this one: once this one has
  // run, the list of calls shows whether any other did.
  EXPECT_TRUE(os::DesktopShellOpen({os::ShellVerb::Open, "sentinel"}));
  EXPECT_EQ(WaitForLog(), "sentinel\n");
  std::ifstream in(calls_);
  std::stringstream calls;
  calls << in.rdbuf();
  EXPECT_EQ(calls.str(), "[sentinel]\n");
}

TEST(DesktopOpenerMissing, ReportsFailureWhenThereIsNoOpener) {
  std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", "/nonexistent-folder", 1);
  EXPECT_FALSE(os::DesktopShellOpen({os::ShellVerb::Default, "https://www.example.com/"}));
  setenv("PATH", oldPath.c_str(), 1);
}
