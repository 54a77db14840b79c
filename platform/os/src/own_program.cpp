#include "os/own_program.h"

#include <fcntl.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>
#include <system_error>
#include <vector>

#include "os/descriptor.h"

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

// Whether someone other than this user (or root, who may do anything anyway) may take the entry
// out of the folder or put another in its place: the folder's owner may, and anyone who may write
// it, unless the sticky bit keeps the entry to its owner.
bool OthersMayReplace(const struct stat& folder, const struct stat& entry) {
  const uid_t me = ::geteuid();
  if (folder.st_uid != me && folder.st_uid != 0) return true;
  if ((folder.st_mode & (S_IWGRP | S_IWOTH)) == 0) return false;
  return (folder.st_mode & S_ISVTX) == 0 || (entry.st_uid != me && entry.st_uid != 0);
}

// The parts of a path, last first, to be taken from the back.
void PushParts(std::string_view path, std::vector<std::string>& pending) {
  std::vector<std::string> parts;
  for (std::size_t at = 0; at <= path.size();) {
    const std::size_t end = std::min(path.find('/', at), path.size());
    parts.emplace_back(path.substr(at, end - at));
    at = end + 1;
  }
  pending.insert(pending.end(), parts.rbegin(), parts.rend());
}

enum class TWalk { Found, Missing, Changeable };

// Resolves an absolute path as the kernel does, each part looked up in the folder reached before
// it, every link followed (40 at most, as the kernel allows), ".." taken from where a link led.
// A folder in which someone else may replace the entry looked up ends the walk: what the path
// names there now need not be what it named when the kernel resolved it. Found leaves resolved
// the regular file's path without links.
TWalk ResolveUnchangeable(std::string_view absolute, fs::path& resolved) {
  struct TFolder {
    TDescriptor Fd;
    struct stat St {};
    std::string Name;
  };
  std::vector<TFolder> folders;  // the root first
  folders.push_back({TDescriptor(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC)), {}, {}});
  if (!folders.back().Fd || ::fstat(folders.back().Fd.Get(), &folders.back().St) != 0) return TWalk::Missing;
  std::vector<std::string> pending;
  PushParts(absolute, pending);
  int links = 0;
  while (!pending.empty()) {
    const std::string part = std::move(pending.back());
    pending.pop_back();
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (folders.size() > 1) folders.pop_back();
      continue;
    }
    const TFolder& folder = folders.back();
    struct stat st {};
    if (::fstatat(folder.Fd.Get(), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return TWalk::Missing;
    if (OthersMayReplace(folder.St, st)) return TWalk::Changeable;
    if (S_ISLNK(st.st_mode)) {
      if (++links > 40) return TWalk::Missing;
      std::string target(static_cast<std::size_t>(st.st_size) + 1, '\0');
      const ssize_t n = ::readlinkat(folder.Fd.Get(), part.c_str(), target.data(), target.size());
      // A link rewritten meanwhile to a longer target is no link this walk can trust.
      if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) return TWalk::Missing;
      target.resize(static_cast<std::size_t>(n));
      if (target.front() == '/') folders.resize(1);
      PushParts(target, pending);
      continue;
    }
    if (pending.empty()) {
      if (!S_ISREG(st.st_mode)) return TWalk::Missing;
      fs::path path = "/";
      for (std::size_t i = 1; i < folders.size(); ++i) path /= folders[i].Name;
      resolved = path / part;
      return TWalk::Found;
    }
    if (!S_ISDIR(st.st_mode)) return TWalk::Missing;
    TFolder next{TDescriptor(::openat(folder.Fd.Get(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)),
                 {}, part};
    if (!next.Fd || ::fstat(next.Fd.Get(), &next.St) != 0) return TWalk::Missing;
    folders.push_back(std::move(next));
  }
  return TWalk::Missing;  // the path ends in a folder
}

}  // namespace

TOwnProgram RunningProgram(const char* startedAs) {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) return {std::move(exe), "/proc/self/exe", {}};
  return ProgramExecuted(reinterpret_cast<const char*>(getauxval(AT_EXECFN)), startedAs);
}

TOwnProgram ProgramExecuted(const char* execFn, const char* startedAs) {
  TOwnProgram own;
  own.Path = startedAs ? startedAs : "";
  own.Unknown = kOwnProgramUnknown;
  if (!execFn || !*execFn) return own;
  std::string_view given(execFn);
  // A program started through a descriptor (fexecve, as the uninstaller starts its copy) was never
  // given by a path: the kernel records "/dev/fd/N", which names nothing once the descriptor is
  // closed on the start, or without /proc. Its starter chose the file and named it first.
  if (IsDescriptorName(given)) {
    if (!startedAs) return own;
    given = startedAs;
  }
  own.Path = fs::path(given);
  if (given.empty() || given.front() != '/') return own;
  fs::path file;
  switch (ResolveUnchangeable(given, file)) {
    case TWalk::Missing: return own;
    case TWalk::Changeable: own.Unknown = kOwnProgramChangeable; return own;
    case TWalk::Found: break;
  }
  own.Path = std::move(file);
  own.Unknown.clear();
  return own;
}

}  // namespace os
