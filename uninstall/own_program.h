#pragma once
// Which file the running uninstaller is. The first run copies that file and the second run finds
// its list beside it, so it must be the file the kernel runs, never one that merely carries the
// name the program was started by.
#include <filesystem>
#include <string>

namespace uninstall {

struct TOwnProgram {
  // The program's file, absolute; when it is not known, the name the program was started by
  // (for the reports only).
  std::filesystem::path Path;
  // Where the program's own bytes are read: /proc/self/exe, the file that runs whatever has since
  // been put at Path. Empty reads Path.
  std::filesystem::path Image;
  // Why Path is not known to be the program's file; empty when it is.
  std::string Unknown;
};

inline constexpr const char* kOwnProgramUnknown = "its own program cannot be found without /proc";

// The program as the kernel runs it: the kernel's link /proc/self/exe, else (no /proc) the path
// the kernel was given to run (ProgramExecuted with the auxiliary vector's AT_EXECFN and the
// working folder at the call, which must come before anything changes it). startedAs is the
// program's first argument.
TOwnProgram RunningProgram(const char* startedAs);

// The program from the path execve was given (execFn; null where the kernel gave none): made
// absolute against the working folder the program started in, then resolved as the kernel
// resolved it, every link followed and ".." taken after it. The first argument is not used to find
// the file: a shell's "exec -a" sets it to anything, and a bare name says nothing of where the
// shell found the program. Only a program started through a descriptor ("/dev/fd/N") is the file
// its first argument names, when that is a path, as its starter named it (the first run's copy is
// started so). A path that is missing or names no regular file leaves Unknown set.
TOwnProgram ProgramExecuted(const char* execFn, const std::filesystem::path& startFolder, const char* startedAs);

}  // namespace uninstall
