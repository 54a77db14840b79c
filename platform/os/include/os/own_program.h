#pragma once
// Which file the running program is. Both programs reach their own files through it (the
// converter its video libraries, settings and help; the uninstaller the copy it makes and the list
// beside it), so it must be the file the kernel runs, never one that merely carries the name the
// program was started by, nor one that another user could have put at that name since.
#include <filesystem>
#include <functional>
#include <string>

namespace os {

struct TOwnProgram {
  // The program's file, absolute and without links; when it is not known, the name the program
  // was started by (for the reports only).
  std::filesystem::path Path;
  // Where the program's own bytes are read: /proc/self/exe, the file that runs whatever has since
  // been put at Path. Empty reads Path.
  std::filesystem::path Image = {};
  // Why Path is not known to be the program's file; empty when it is.
  std::string Unknown = {};

  bool Known() const { return Unknown.empty(); }
};

// Why the program's file is not known: the kernel's record names no program by a full path, or
// the way there passes through a folder in which another user may replace what it holds.
inline constexpr const char* kOwnProgramUnknown = "its own program cannot be found without /proc";
inline constexpr const char* kOwnProgramChangeable =
    "its own program cannot be found without /proc: other users may change a folder on its path";

// Whether a first argument names a copy the program makes of itself and starts through its
// descriptor (the uninstaller's); such a copy checks the folder it runs in before it trusts it.
using TCopyName = std::function<bool(const std::filesystem::path& program)>;

// The program as the kernel runs it: the kernel's link /proc/self/exe, else (no /proc) the path
// the kernel was given to run (ProgramExecuted with the auxiliary vector's AT_EXECFN). startedAs
// is the program's first argument; null where the caller has none.
TOwnProgram RunningProgram(const char* startedAs, const TCopyName& namesOwnCopy = {});

// The program from the path execve was given (execFn; null where the kernel gave none). Only a
// full path names it: a relative one was looked up from a working folder that may have been
// renamed since the start, and the first argument is never used to find the file (a shell's
// "exec -a" sets it to anything, a bare name says nothing of where the shell found the program).
// A program started through a descriptor ("/dev/fd/N") names no file: its first argument is
// anything its starter chose. It is taken only where namesOwnCopy says it names the program's own
// copy, by a full path without links (as the uninstaller's first run names its copy). The path is
// resolved as the kernel resolved it, each link followed and ".." taken from where it led, and is
// taken only when every folder looked in on the way is one where no other user may replace or
// rename what it holds (os::OthersMayChange, as for an installation): then it still names the file
// the kernel ran. Otherwise, or where it names no regular file, Unknown is set.
TOwnProgram ProgramExecuted(const char* execFn, const char* startedAs, const TCopyName& namesOwnCopy = {});

}  // namespace os
