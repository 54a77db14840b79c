#include "os/program_start.h"

#include <fcntl.h>
#include <spawn.h>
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
}  // namespace

namespace {

// The program that the descriptor holds, started from a middle child that leaves at once: the
// grandchild reports only a failed exec, through a pipe the exec closes, so an end of the pipe
// with nothing in it and a middle child that left cleanly is a start.
bool SpawnFileDetached(int programFd, char* const* argv) {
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
      fexecve(programFd, argv, environ);
      // A script is read by its interpreter under /dev/fd/N, which a descriptor closed on exec
      // no longer names: such a program keeps it open.
      if (errno == ENOENT) {
        const int flags = fcntl(programFd, F_GETFD);
        if (flags >= 0 && fcntl(programFd, F_SETFD, flags & ~FD_CLOEXEC) == 0) fexecve(programFd, argv, environ);
      }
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
  if (request.ProgramFd >= 0) return SpawnFileDetached(request.ProgramFd, argv.data());

  // The middle child reports through a pipe whether the program could be executed, then leaves,
  // so the program is adopted by init.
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
    pid_t grandchild = 0;
    int rc = posix_spawn(&grandchild, program.c_str(), nullptr, nullptr, argv.data(), environ);
    char ok = rc == 0 ? 1 : 0;
    (void)!write(pipeFds[1], &ok, 1);
    _exit(0);
  }
  close(pipeFds[1]);
  char ok = 0;
  ssize_t n;
  do {
    n = read(pipeFds[0], &ok, 1);
  } while (n < 0 && errno == EINTR);
  close(pipeFds[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return n == 1 && ok == 1;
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
