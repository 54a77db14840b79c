#include "own_program.h"

#include <sys/auxv.h>

#include <cstring>
#include <string_view>
#include <system_error>

namespace uninstall {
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

TOwnProgram RunningProgram(const char* startedAs) {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) return {std::move(exe), "/proc/self/exe", {}};
  const fs::path startFolder = fs::current_path(ec);
  return ProgramExecuted(reinterpret_cast<const char*>(getauxval(AT_EXECFN)), ec ? fs::path() : startFolder,
                         startedAs);
}

TOwnProgram ProgramExecuted(const char* execFn, const fs::path& startFolder, const char* startedAs) {
  TOwnProgram own;
  own.Path = startedAs ? startedAs : "";
  own.Unknown = kOwnProgramUnknown;
  if (!execFn || !*execFn) return own;
  std::string_view given(execFn);
  // A program started through a descriptor (fexecve, as the first run starts its copy) was never
  // given by a path: the kernel records "/dev/fd/N", which names nothing once the descriptor is
  // closed on the start, or without /proc. Its starter chose the file and named it first.
  if (IsDescriptorName(given)) {
    if (!startedAs || !std::strchr(startedAs, '/')) return own;
    given = startedAs;
  }
  // A relative path was looked up from the working folder at the start; without that folder it
  // leads nowhere known.
  if (given.front() != '/' && !startFolder.is_absolute()) return own;
  own.Path = startFolder / fs::path(given);
  // canonical resolves as the kernel's own lookup did: links, then ".." from where they led.
  std::error_code ec;
  fs::path file = fs::canonical(own.Path, ec);
  if (ec || !fs::is_regular_file(file, ec)) return own;
  own.Path = std::move(file);
  own.Unknown.clear();
  return own;
}

}  // namespace uninstall
