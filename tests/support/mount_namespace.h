#pragma once
// A test case that needs what the machine must not see (an empty /proc, a noexec temporary
// folder) runs itself again in a mount namespace of its own, and mounts there.
#include <sys/mount.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include <sys/wait.h>

namespace mount_namespace {
namespace fs = std::filesystem;

inline std::string ShellQuoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Runs the test on hand again, in a mount namespace of its own with the variable marker set, so
// that it may mount there what the machine must not see; its outcome there is this test's. Where
// no namespace can be made, or the run there skipped, the test is skipped with the reason. The
// test program is started by its full path, or (startedAs "relative") by a relative one from its
// own folder, with the variable kRelativeStart set.
inline constexpr const char* kRelativeStart = "TARNIVO_RELATIVE_START";
enum class TStart { FullPath, RelativePath };
inline void RunAgainInAMountNamespace(const char* marker, TStart start = TStart::FullPath) {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string self = std::string(info->test_suite_name()) + "." + info->name();
  const fs::path program = fs::read_symlink("/proc/self/exe");
  // env starts the program by the path it is given, as it stands.
  const std::string command =
      (start == TStart::FullPath ? std::string()
                                 : "cd " + ShellQuoted(program.parent_path().string()) + " && ") +
      "unshare --mount --propagation private env " + std::string(marker) + "=1 " +
      (start == TStart::FullPath ? ShellQuoted(program.string())
                                 : std::string(kRelativeStart) + "=1 " + ShellQuoted("./" + program.filename().string())) +
      " --gtest_filter=" + self + " 2>&1";
  std::string output;
  int rc = -1;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    const int status = pclose(pipe);
    rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  if (output.find("[==========]") == std::string::npos) GTEST_SKIP() << "no mount namespace of our own: " << output;
  if (rc == 0 && output.find("[  SKIPPED ]") != std::string::npos) GTEST_SKIP() << output;
  EXPECT_EQ(rc, 0) << output;
}

// True when this process is in a mount namespace of its own, not its parent's: only then may a
// test mount over what the machine uses. Otherwise why says what was found.
inline bool InAMountNamespaceOfOurOwn(std::string& why) {
  std::error_code own, parent;
  const fs::path mine = fs::read_symlink("/proc/self/ns/mnt", own);
  const fs::path theirs = fs::read_symlink("/proc/" + std::to_string(getppid()) + "/ns/mnt", parent);
  if (own || parent) {
    why = "the mount namespaces cannot be compared: " + (own ? own : parent).message();
    return false;
  }
  if (mine == theirs) {
    why = "this process shares its parent's mount namespace " + mine.string();
    return false;
  }
  return true;
}

// An empty /proc over the real one while it lives, as in a bare container; the real one comes
// back before the test ends, as the sanitizers read it at exit.
class TEmptyProc {
public:
  TEmptyProc() : mounted_(::mount("tmpfs", "/proc", "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC, "mode=0555") == 0) {
    if (!mounted_) error_ = errno;
  }
  ~TEmptyProc() {
    if (mounted_) ::umount("/proc");
  }
  TEmptyProc(const TEmptyProc&) = delete;
  TEmptyProc& operator=(const TEmptyProc&) = delete;

  bool Mounted() const { return mounted_; }
  std::string Why() const { return std::strerror(error_); }

private:
  bool mounted_;
  int error_ = 0;
};

}  // namespace mount_namespace
