#include "os/own_program.h"

#include <sys/auxv.h>
#include <sys/stat.h>

#include <string_view>
#include <system_error>

#include "os/folder_walk.h"

namespace os {
namespace fs = std::filesystem;

namespace {

// The name the kernel gives a program started through descriptor N: "/dev/fd/N".
bool IsDescriptorName(std::string_view path) {
  constexpr std::string_view prefix = "/dev/fd/";
  if (path.size() <= prefix.size() || path.substr(0, prefix.size()) != prefix) return false;
  for (char c : path.substr(prefix.size()))
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

TOwnProgram RunningProgram(const char* startedAs, const TCopyName& namesOwnCopy) {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) return {std::move(exe), "/proc/self/exe", {}};
  return ProgramExecuted(reinterpret_cast<const char*>(getauxval(AT_EXECFN)), startedAs, namesOwnCopy);
}

TOwnProgram ProgramExecuted(const char* execFn, const char* startedAs, const TCopyName& namesOwnCopy) {
  TOwnProgram own;
  own.Path = startedAs ? startedAs : "";
  own.Unknown = kOwnProgramUnknown;
  if (!execFn || !*execFn) return own;
  std::string_view given(execFn);
  TWalkRule rule{TLinks::Followed, TFolderUse::Installation};
  // A program started through a descriptor (fexecve, as the uninstaller starts its copy) was never
  // given by a path: the kernel records "/dev/fd/N", which names nothing once the descriptor is
  // closed on the start, or without /proc. The first argument is only what its starter chose to
  // call it: it is believed only where the program is the uninstaller's own copy, named by the
  // path without links its first run gave it, whose folder the copy checks before it reads
  // anything there. Any other first argument could name another file as well as this one.
  if (IsDescriptorName(given)) {
    if (!startedAs || !namesOwnCopy || !namesOwnCopy(fs::path(startedAs))) return own;
    given = startedAs;
    rule.Links = TLinks::Refused;
  }
  own.Path = fs::path(given);
  if (given.empty() || given.front() != '/') return own;
  const TPathWalk walk = WalkPath(given, rule);
  if (walk.End == TWalkEnd::Changeable) own.Unknown = kOwnProgramChangeable;
  if (walk.End != TWalkEnd::Reached || !S_ISREG(walk.Last.st_mode)) return own;
  own.Path = walk.Path;
  own.Unknown.clear();
  return own;
}

}  // namespace os
