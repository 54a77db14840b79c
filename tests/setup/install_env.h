#pragma once
// A home of the test's own: HOME, the XDG data and config folders, the desktop and documents
// folders named in user-dirs.dirs, and TMPDIR, all under the build's scratch area. Each test case
// runs as a program of its own, so changing the environment touches no other case.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "scratch_folder.h"

namespace install_test {
namespace fs = std::filesystem;

inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Runs a shell command and returns its exit status; its output goes to output.
inline int RunCommand(const std::string& command, std::string* output = nullptr) {
  std::string full = command + " 2>&1";
  FILE* pipe = popen(full.c_str(), "r");
  if (!pipe) return -1;
  char buffer[4096];
  std::string text;
  while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
  int status = pclose(pipe);
  if (output) *output = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string Quoted(const fs::path& path) {
  std::string out = "'";
  for (char c : path.string()) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

inline std::string TestRunName() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return std::string(info->test_suite_name()) + "." + info->name();
}

struct TestHome {
  // Every run has a folder of its own (a test may run twice side by side, or offscreen and on a
  // virtual display at the same time), removed when the run ends.
  scratch::TScratchFolder Scratch;
  fs::path Root, Home, Desktop, Documents, Data, Config, Temp;

  explicit TestHome(bool withDesktop = true, bool withDocuments = true)
      : Scratch("install/" + TestRunName()), Root(Scratch.Path()) {
    if (Root.empty()) throw std::runtime_error("no scratch folder for " + TestRunName());
    // Open to others as a folder made with the usual umask: some tests act in it as another user.
    fs::permissions(Root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    Home = Root / "home";
    Desktop = Home / "Schreibtisch";
    Documents = Home / "Dokumente";
    Data = Home / ".local" / "share";
    Config = Home / ".config";
    Temp = Root / "tmp";
    for (const fs::path& p : {Home, Data, Config, Temp}) fs::create_directories(p);
    if (withDesktop) fs::create_directories(Desktop);
    if (withDocuments) fs::create_directories(Documents);
    WriteFile(Config / "user-dirs.dirs",
              "# written by the test\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    setenv("HOME", Home.c_str(), 1);
    setenv("XDG_DATA_HOME", Data.c_str(), 1);
    setenv("XDG_CONFIG_HOME", Config.c_str(), 1);
    setenv("TMPDIR", Temp.c_str(), 1);
  }
};

// Looks at reached every few milliseconds until it answers true, for at most limit; its last answer.
inline bool WaitUntil(const std::function<bool()>& reached,
                      std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  for (const auto until = std::chrono::steady_clock::now() + limit;;) {
    if (reached()) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Every file below a folder, as paths relative to it, sorted.
inline std::vector<std::string> FilesBelow(const fs::path& folder) {
  std::vector<std::string> files;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (!it->is_directory()) files.push_back(it->path().lexically_relative(folder).string());
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace install_test
