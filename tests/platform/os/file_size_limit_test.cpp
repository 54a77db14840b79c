// A file-size limit is a failed write, not the end of the program: a process that ignores SIGXFSZ
// the way every program does from its first line sees each replace helper report the failure,
// keep the old file and leave nothing beside it; and every program really does ignore it.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "../../setup/install_env.h"
#include "gdi/file_replace.h"
#include "os/file_size_signal.h"
#include "os/program_start.h"
#include "os/shell_open.h"

namespace fs = std::filesystem;
using install_test::ReadFile;
using install_test::WriteFile;

namespace {

fs::path Scratch(const std::string& name) {
  const fs::path dir = fs::path(TARNIVO_TEST_TMP) / "file-size-limit" / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

struct ChildReport {
  bool signalled = false;  // the child was ended by a signal (SIGXFSZ, when not ignored)
  std::string text;        // what it wrote back: "written" or "failed: <reason>"
};

// Runs write in a child that starts with SIGXFSZ at its default, under the file-size limit, after
// the programs' own first step.
ChildReport UnderLimit(rlim_t limit, const std::function<std::string()>& write) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    os::RestoreFileSizeSignal();
    const rlimit r{limit, limit};
    setrlimit(RLIMIT_FSIZE, &r);
    os::IgnoreFileSizeSignal();
    std::string report;
    try {
      report = write();
    } catch (const std::exception& e) {
      report = std::string("failed: ") + e.what();
    }
    (void)!::write(fds[1], report.data(), report.size());
    _exit(0);
  }
  close(fds[1]);
  ChildReport outcome;
  char buffer[512];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) outcome.text.append(buffer, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  outcome.signalled = WIFSIGNALED(status);
  return outcome;
}

std::vector<std::string> NamesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  return names;
}

}  // namespace

TEST(FileSizeLimit, EachReplaceHelperReportsTheFailureKeepsTheOldFileAndLeavesNoTemporary) {
  const std::string content(6000, 'n');
  const struct {
    const char* name;
    std::function<std::string(const fs::path&)> write;
  } helpers[] = {
      {"error-code", [&](const fs::path& target) {
         std::error_code ec;
         if (ReplaceFile(target, content, fs::perms::owner_read | fs::perms::owner_write, ec)) return std::string("written");
         return "failed: " + ec.message();
       }},
      {"raising", [&](const fs::path& target) {
         ReplaceFile(target, [&](TStream& s) { s.WriteBuffer(content.data(), static_cast<std::int64_t>(content.size())); });
         return std::string("written");
       }},
  };
  // At the first byte, midway, and at the last byte (for the buffered writer: at the flush).
  for (rlim_t limit : {rlim_t{0}, rlim_t{3000}, rlim_t{5999}}) {
    for (const auto& helper : helpers) {
      SCOPED_TRACE(std::string(helper.name) + " under a limit of " + std::to_string(limit));
      const fs::path dir = Scratch(std::string(helper.name) + "-" + std::to_string(limit));
      const fs::path target = dir / "clip.gif";
      WriteFile(target, "the old file");
      const ChildReport report = UnderLimit(limit, [&] { return helper.write(target); });
      EXPECT_FALSE(report.signalled);
      EXPECT_EQ(report.text.rfind("failed: ", 0), 0u) << report.text;
      EXPECT_NE(report.text.find("File too large"), std::string::npos) << report.text;
      EXPECT_EQ(ReadFile(target), "the old file");
      EXPECT_EQ(NamesIn(dir), std::vector<std::string>{"clip.gif"});
    }
  }
}

namespace {

// The SigIgn line a started program wrote into file, once it is there.
std::string WrittenSigIgn(const fs::path& file) {
  for (int i = 0; i < 500 && ReadFile(file).find('\n') == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return ReadFile(file);
}

bool MaskHoldsFileSizeSignal(const std::string& sigIgnLine) {
  const std::size_t colon = sigIgnLine.find(':');
  if (colon == std::string::npos) return true;  // nothing written: as good as a failure
  return (std::stoull(sigIgnLine.substr(colon + 1), nullptr, 16) >> (SIGXFSZ - 1)) & 1u;
}

}  // namespace

// The ignored signal is the programs' own: what they start (the converter from the setup, the
// uninstaller's copy, the desktop's opener and the browser behind it) begins with the default.
TEST(FileSizeLimit, WhatTheProgramsStartGetsTheDefaultBack) {
  const fs::path dir = Scratch("started");
  os::IgnoreFileSizeSignal();
  const fs::path started = dir / "started.txt";
  ASSERT_TRUE(os::SpawnDetached({"/bin/sh", {"-c", "grep SigIgn /proc/self/status > " + install_test::Quoted(started)}}));
  // The opener found first on the path writes what it was started with to its target.
  WriteFile(dir / "bin" / "xdg-open", "#!/bin/sh\ngrep SigIgn /proc/self/status > \"$1\"\n");
  fs::permissions(dir / "bin" / "xdg-open", fs::perms::owner_all);
  const std::string path = getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin";
  setenv("PATH", ((dir / "bin").string() + ":" + path).c_str(), 1);
  const fs::path opened = dir / "opened.txt";
  EXPECT_TRUE(os::DesktopShellOpen({os::ShellVerb::Default, opened.string()}));
  setenv("PATH", path.c_str(), 1);
  os::RestoreFileSizeSignal();
  for (const fs::path& file : {started, opened}) {
    const std::string line = WrittenSigIgn(file);
    EXPECT_FALSE(MaskHoldsFileSizeSignal(line)) << file << ": " << line;
  }
}

namespace {

// Starts a program with SIGXFSZ at its default, a home of its own, its output in a file and the
// given file-size limit.
pid_t Start(const fs::path& program, const fs::path& home, rlim_t limit, const std::vector<std::string>& args = {}) {
  const fs::path output = home / "output.txt";
  const pid_t pid = fork();
  if (pid == 0) {
    os::RestoreFileSizeSignal();
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
    setenv("TMPDIR", home.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
      dup2(fd, 1);
      dup2(fd, 2);
    }
    const rlimit r{limit, limit};
    setrlimit(RLIMIT_FSIZE, &r);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  return pid;
}

// True once the process's ignored signals, as the kernel shows them, hold SIGXFSZ.
bool IgnoresFileSizeSignal(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("SigIgn:", 0) != 0) continue;
    const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
    return (mask >> (SIGXFSZ - 1)) & 1u;
  }
  return false;
}

}  // namespace

// The three programs wait for the user at once (splash, wizard, the uninstaller's question), so the
// kernel's view of them can be read while they run.
TEST(FileSizeLimit, EveryProgramIgnoresTheSignalFromItsStart) {
  for (const char* name : {"Tarnivo", "TarnivoSetup", "Uninstall"}) {
    SCOPED_TRACE(name);
    const fs::path home = Scratch(std::string("program-") + name);
    const pid_t pid = Start(fs::path(TARNIVO_PROGRAM_DIR) / name, home, RLIM_INFINITY);
    ASSERT_GT(pid, 0);
    bool ignored = false, ended = false;
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         !ignored && !ended && std::chrono::steady_clock::now() < until;) {
      int status = 0;
      ended = waitpid(pid, &status, WNOHANG) == pid;
      if (!ended) ignored = IgnoresFileSizeSignal(pid);
      if (!ignored) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(ignored) << (ended ? "ended first: " : "never ignored: ") << ReadFile(home / "output.txt");
    if (!ended) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
}

#ifdef TARNIVO_BENCH_DIR
// The benchmark drivers end at once without their arguments, after one line of usage on standard
// error; under a limit of 0 bytes that line cannot be written to its file, and the driver still
// ends with its usage status instead of being killed.
TEST(FileSizeLimit, EveryBenchmarkDriverIgnoresTheSignalFromItsStart) {
  for (const char* name : {"tarnivo_convert_driver", "tarnivo_optimise_driver", "tarnivo_pipeline_driver"}) {
    SCOPED_TRACE(name);
    const fs::path home = Scratch(std::string("driver-") + name);
    const pid_t pid = Start(fs::path(TARNIVO_BENCH_DIR) / name, home, 0);
    ASSERT_GT(pid, 0);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
    EXPECT_EQ(fs::file_size(home / "output.txt"), 0u);
  }
}

// A conversion whose output cannot be written ends the conversion driver with the reason and status
// 1, as a failed run, and leaves no half-written file.
TEST(FileSizeLimit, TheConversionDriverTellsAFailedWriteAndEndsWithStatusOne) {
  const fs::path home = Scratch("driver-full-disk");
  const fs::path clip = home / "clip.mp4", out = home / "out";
  ASSERT_EQ(std::system(("ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=320x240:rate=10:duration=2 "
                         "-c:v libx264 -pix_fmt yuv420p " + install_test::Quoted(clip)).c_str()),
            0);
  const pid_t pid = Start(fs::path(TARNIVO_BENCH_DIR) / "tarnivo_convert_driver", home, 64 * 1024,
                          {clip.string(), out.string(), "General", "10"});
  ASSERT_GT(pid, 0);
  int status = 0;
  waitpid(pid, &status, 0);
  const std::string output = ReadFile(home / "output.txt");
  EXPECT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status) << ": " << output;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << ": " << output;
  const fs::path gif = out / "clip.gif";
  EXPECT_NE(output.find("convert_driver: Cannot write file \"" + gif.string() + "\". File too large\n"), std::string::npos)
      << output;
  EXPECT_TRUE(fs::is_empty(out));
}
#endif
