#pragma once
// Running a save in a child process whose files may not grow beyond a given size, as a full disk
// or a quota would stop it: SIGXFSZ is ignored there, so a write past the limit fails with EFBIG
// instead of killing the child.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace testsupport {

struct ChildOutcome {
  bool raised = false;    // the save raised an exception
  std::string message;    // its text
  bool returned = false;  // the save returned normally
};

inline ChildOutcome RunWithFileSizeLimit(std::uint64_t limit, const std::function<void()>& save) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    const rlimit r{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
    ::setrlimit(RLIMIT_FSIZE, &r);
    ::signal(SIGXFSZ, SIG_IGN);
    std::string report;
    try {
      save();
      report = "R";
    } catch (const std::exception& e) {
      report = std::string("E") + e.what();
    } catch (...) {
      report = "X";
    }
    const ssize_t ignored = ::write(fds[1], report.data(), report.size());
    (void)ignored;
    ::_exit(0);  // no exit handlers: the parent's state stays the parent's
  }
  ::close(fds[1]);
  std::string report;
  char buffer[512];
  ssize_t n;
  while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) report.append(buffer, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ChildOutcome outcome;
  if (!report.empty() && report[0] == 'E') {
    outcome.raised = true;
    outcome.message = report.substr(1);
  }
  outcome.returned = report == "R";
  return outcome;
}

inline std::vector<char> FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::set<std::string> FolderNames(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// Limits that stop a save of a file of the given full size at its start, midway, in its last KiB
// and at its very last byte (the last two reach only the buffered tail, written at the flush).
inline std::vector<std::uint64_t> FailingLimits(std::uint64_t fullSize) {
  std::set<std::uint64_t> limits{0, fullSize / 2, fullSize - 1};
  if (fullSize > 1024) limits.insert(fullSize - 1024);
  if (fullSize > 300) limits.insert(fullSize - 300);
  return {limits.begin(), limits.end()};
}

}  // namespace testsupport
