#include "os/folder_walk.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace os {
namespace fs = std::filesystem;

std::string OthersMayChange(const struct stat& folder, const struct stat* entry, TFolderUse use) {
  const uid_t me = ::geteuid();
  const auto ours = [me](uid_t owner) { return owner == me || owner == 0; };
  if (entry && S_ISLNK(entry->st_mode) && !ours(entry->st_uid)) return kLinkOfAnotherUser;
  if (!ours(folder.st_uid)) return kFolderOfAnotherUser;
  const bool othersWrite = (folder.st_mode & S_IWOTH) != 0;
  const bool groupWrites = (folder.st_mode & S_IWGRP) != 0 &&
                           !(use == TFolderUse::Installation && folder.st_gid == ::getegid());
  if (!othersWrite && !groupWrites) return {};
  if ((folder.st_mode & S_ISVTX) == 0) return kOthersMayWrite;
  // The sticky bit keeps each name to its owner (and the folder's): a name of ours stays ours.
  if (entry && !ours(entry->st_uid)) return kNameOfAnotherUser;
  return {};
}

namespace {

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

struct THeldFolder {
  TDescriptor Fd;
  struct stat St {};
  std::string Name;
};

fs::path PathOf(const fs::path& base, const std::vector<THeldFolder>& folders) {
  fs::path path = base;
  for (std::size_t i = 1; i < folders.size(); ++i) path /= folders[i].Name;
  return path;
}

TPathWalk Walk(std::vector<THeldFolder> folders, fs::path base, std::string_view path, const TWalkRule& rule) {
  TPathWalk walk;
  const auto stop = [&](TWalkEnd end, int error) {
    walk.End = end;
    walk.Error = error;
    walk.Path = PathOf(base, folders);
    walk.Folder = std::move(folders.back().Fd);
    return std::move(walk);
  };
  // The path names what st shows: at name in the last folder held, or (no name) that folder.
  const auto reach = [&](const struct stat& st, const std::string& name) {
    walk.Last = st;
    walk.End = TWalkEnd::Reached;
    walk.Path = name.empty() ? PathOf(base, folders) : PathOf(base, folders) / name;
    walk.Folder = std::move(folders.back().Fd);
    return std::move(walk);
  };
  std::vector<std::string> pending;
  PushParts(path, pending);
  int links = 0;
  while (!pending.empty()) {
    std::string part = std::move(pending.back());
    pending.pop_back();
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // The root is its own parent; a walk that began below it goes no higher than where it began.
      if (folders.size() > 1) folders.pop_back();
      continue;
    }
    const THeldFolder& folder = folders.back();
    struct stat st {};
    if (::fstatat(folder.Fd.Get(), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      const int error = errno;
      return stop(error == ENOENT || error == ENAMETOOLONG ? TWalkEnd::Missing : TWalkEnd::Failed, error);
    }
    if (rule.Judge) {
      if (std::string why = OthersMayChange(folder.St, &st, *rule.Judge); !why.empty()) {
        // A name someone else owns is named itself; a folder someone else may change, the folder.
        const bool aboutTheName = why == kLinkOfAnotherUser || why == kNameOfAnotherUser;
        walk.Where = aboutTheName ? PathOf(base, folders) / part : PathOf(base, folders);
        walk.Reason = std::move(why);
        return stop(TWalkEnd::Changeable, 0);
      }
    }
    if (S_ISLNK(st.st_mode)) {
      if (rule.Links == TLinks::Refused) {
        if (pending.empty()) return reach(st, part);
        return stop(TWalkEnd::Refused, ELOOP);
      }
      if (++links > 40) return stop(TWalkEnd::Failed, ELOOP);
      std::string target(static_cast<std::size_t>(st.st_size) + 1, '\0');
      const ssize_t n = ::readlinkat(folder.Fd.Get(), part.c_str(), target.data(), target.size());
      // A link rewritten meanwhile to a longer target is no link this walk can trust.
      if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) return stop(TWalkEnd::Failed, n < 0 ? errno : EAGAIN);
      target.resize(static_cast<std::size_t>(n));
      if (target.front() == '/') {
        folders.resize(1);
        // The walk began below the root: the link leads out of it, to a root of its own.
        if (base != "/") {
          folders[0] = THeldFolder{TDescriptor(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC)), {}, {}};
          base = "/";
          if (!folders[0].Fd || ::fstat(folders[0].Fd.Get(), &folders[0].St) != 0) return stop(TWalkEnd::Failed, errno);
        }
      }
      PushParts(target, pending);
      continue;
    }
    if (!S_ISDIR(st.st_mode)) {
      if (!pending.empty()) {
        // Trailing slashes name the same thing: only another name after it needs a folder.
        bool more = false;
        for (const std::string& p : pending) more = more || !p.empty();
        if (more) return stop(TWalkEnd::Refused, ENOTDIR);
      }
      return reach(st, part);
    }
    // O_NOFOLLOW with O_PATH would open a link put there meanwhile as the link; O_DIRECTORY then
    // refuses it. The folder opened must be the one judged.
    THeldFolder next{TDescriptor(::openat(folder.Fd.Get(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)),
                     {}, part};
    if (!next.Fd) return stop(errno == ENOTDIR ? TWalkEnd::Refused : TWalkEnd::Failed, errno);
    if (::fstat(next.Fd.Get(), &next.St) != 0) return stop(TWalkEnd::Failed, errno);
    if (next.St.st_dev != st.st_dev || next.St.st_ino != st.st_ino) return stop(TWalkEnd::Failed, EAGAIN);
    folders.push_back(std::move(next));
  }
  // The path names a folder: the last one held.
  const struct stat last = folders.back().St;
  return reach(last, {});
}

}  // namespace

TPathWalk WalkPath(int fromFd, const fs::path& fromPath, std::string_view path, const TWalkRule& rule) {
  std::vector<THeldFolder> folders;
  fs::path base = fromPath;
  const bool absolute = !path.empty() && path.front() == '/';
  folders.push_back({TDescriptor(absolute ? ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC)
                                          : ::openat(fromFd, ".", O_PATH | O_DIRECTORY | O_CLOEXEC)),
                     {}, {}});
  if (absolute) base = "/";
  if (!folders.back().Fd || ::fstat(folders.back().Fd.Get(), &folders.back().St) != 0) {
    TPathWalk walk;
    walk.Error = errno;
    walk.Path = base;
    return walk;
  }
  return Walk(std::move(folders), std::move(base), path, rule);
}

TPathWalk WalkPath(std::string_view absolute, const TWalkRule& rule) {
  return WalkPath(AT_FDCWD, "/", absolute, rule);
}

TDescriptor OpenFolderWithoutLinks(const fs::path& absolute, int& error) {
  error = 0;
  if (!absolute.is_absolute()) {
    error = EINVAL;
    return {};
  }
  TPathWalk walk = WalkPath(absolute.native(), {TLinks::Refused});
  if (walk.End == TWalkEnd::Reached && S_ISLNK(walk.Last.st_mode)) {
    error = ELOOP;
    return {};
  }
  if (walk.End == TWalkEnd::Reached && !S_ISDIR(walk.Last.st_mode)) {
    error = ENOTDIR;
    return {};
  }
  if (walk.End != TWalkEnd::Reached) {
    error = walk.Error ? walk.Error : EPERM;
    return {};
  }
  TDescriptor folder(::openat(walk.Folder.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder) error = errno;
  return folder;
}

std::string InstallFolderChangeable(const fs::path& absolute) {
  const TPathWalk walk = WalkPath(absolute.native(), {TLinks::Followed, TFolderUse::Installation});
  if (walk.End == TWalkEnd::Changeable) return walk.Where.string() + ": " + walk.Reason;
  // The folder itself, or the last one there, in which the rest is to be made. Anything else has
  // nothing to write in: making the folder fails, and says so.
  struct stat folder {};
  const bool inFolder = (walk.End == TWalkEnd::Reached && S_ISDIR(walk.Last.st_mode)) ||
                        (walk.End == TWalkEnd::Missing && walk.Folder && ::fstat(walk.Folder.Get(), &folder) == 0);
  if (!inFolder) return {};
  if (walk.End == TWalkEnd::Reached) folder = walk.Last;
  if (std::string why = OthersMayChange(folder, nullptr, TFolderUse::Installation); !why.empty())
    return walk.Path.string() + ": " + why;
  return {};
}

}  // namespace os
