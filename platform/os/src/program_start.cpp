#include "os/program_start.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "os/file_size_signal.h"

extern char** environ;

namespace os {
namespace {
ProgramStarter& CurrentStarter() {
  static ProgramStarter starter;
  return starter;
}

// Starts a program from a middle child that leaves at once, so that the program is adopted by init.
// The grandchild runs exec (which only returns on failure) and reports only a failed exec, through
// a pipe the exec closes: an end of the pipe with nothing in it and a middle child that left
// cleanly is a start. Between fork and exec only calls that are safe there are made.
template <class Exec>
bool StartDetached(const Exec& exec) {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return false;
  pid_t child = fork();
  if (child < 0) {
    close(pipeFds[0]);
    close(pipeFds[1]);
    return false;
  }
  if (child == 0) {
    close(pipeFds[0]);
    setsid();
    RestoreFileSizeSignal();
    const char failed = 0;
    const pid_t grandchild = fork();
    if (grandchild == 0) {
      exec();
      (void)!write(pipeFds[1], &failed, 1);
      _exit(127);
    }
    if (grandchild < 0) (void)!write(pipeFds[1], &failed, 1);
    _exit(0);
  }
  close(pipeFds[1]);
  char report = 0;
  ssize_t n;
  do {
    n = read(pipeFds[0], &report, 1);
  } while (n < 0 && errno == EINTR);
  close(pipeFds[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return n == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool SpawnDetached(const ProgramStartRequest& request) {
  std::string program = request.Program.string();
  if (program.empty() || program.front() != '/') return false;
  std::vector<std::string> args;
  args.push_back(program);
  args.insert(args.end(), request.Arguments.begin(), request.Arguments.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  if (request.ProgramFd < 0) return StartDetached([&] { execve(program.c_str(), argv.data(), environ); });
  // The program that the descriptor holds, whatever its name leads to by now.
  const int programFd = request.ProgramFd;
  return StartDetached([&] {
    fexecve(programFd, argv.data(), environ);
    // A script is read by its interpreter under /dev/fd/N, which a descriptor closed on exec no
    // longer names: such a program keeps it open.
    if (errno == ENOENT) {
      const int flags = fcntl(programFd, F_GETFD);
      if (flags >= 0 && fcntl(programFd, F_SETFD, flags & ~FD_CLOEXEC) == 0) fexecve(programFd, argv.data(), environ);
    }
  });
}

bool StartProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
  ProgramStartRequest request{program, arguments};
  if (const ProgramStarter& starter = CurrentStarter()) return starter(request);
  return SpawnDetached(request);
}

bool StartProgramFile(int programFd, const std::filesystem::path& program, const std::vector<std::string>& arguments) {
  if (programFd < 0) return false;
  ProgramStartRequest request{program, arguments, programFd};
  if (const ProgramStarter& starter = CurrentStarter()) return starter(request);
  return SpawnDetached(request);
}

ProgramStarter SetProgramStarter(ProgramStarter starter) { return std::exchange(CurrentStarter(), std::move(starter)); }

}  // namespace os
