#include "os/install_list.h"

#include "os/folder_walk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "os/regular_file.h"

namespace os {
namespace fs = std::filesystem;

std::vector<std::string> SplitListLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  bool pending = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      pending = false;
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += c;
      pending = true;
    }
  }
  if (pending) lines.push_back(line);
  return lines;
}

bool HasListMarker(const std::vector<std::string>& lines) { return !lines.empty() && lines.front() == kListMarker; }

std::optional<std::string> InstallListText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    if (line.find_first_of("\r\n") != std::string::npos) return std::nullopt;
    text += line + "\r\n";
  }
  return text;
}

TInstallListText ReadInstallList(const fs::path& path) { return ReadInstallListAt(AT_FDCWD, path.string()); }

TInstallListText ReadInstallListAt(int folderFd, const std::string& name) {
  TInstallListText list;
  TFileBytes file = ReadRegularFileAt(folderFd, name, kLargestList, TLinkAtName::Refused, "it is larger than any install list");
  if (!file.Read) {
    list.Refusal = std::move(file.Refusal);
    return list;
  }
  list.Text = std::move(file.Bytes);
  list.Lines = SplitListLines(list.Text);
  if (!HasListMarker(list.Lines)) {
    list.Refusal = list.Lines.empty() ? "it is empty" : "its first line is not the install list's marker";
    list.Lines.clear();
    list.Text.clear();
    return list;
  }
  list.Usable = true;
  return list;
}

namespace {

std::vector<std::string> SplitParts(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 1;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return parts;
}

// The same folder by device and inode, looked up following links (the prefix is the user's own
// way to the installation folder).
bool SameFolder(const fs::path& a, const fs::path& b) {
  struct stat sa {}, sb {};
  if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return false;
  return S_ISDIR(sa.st_mode) && S_ISDIR(sb.st_mode) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

bool IsNormalAbsolutePath(const std::string& line) {
  if (line.size() < 2 || line.front() != '/' || line.back() == '/') return false;
  if (line.find('\0') != std::string::npos) return false;
  for (const std::string& part : SplitParts(line))
    if (part.empty() || part == "." || part == "..") return false;
  return true;
}

std::optional<TListedFile> CheckListedPath(const TRemovalScope& scope, const std::string& line) {
  if (!IsNormalAbsolutePath(line)) return std::nullopt;

  // The launcher: only its exact path, and only the name in the desktop folder.
  if (!scope.Launcher.empty() && fs::path(line) == scope.Launcher.lexically_normal()) {
    return TListedFile{scope.Launcher.parent_path(), {scope.Launcher.filename().string()}};
  }
  if (scope.InstallFolder.empty() || !scope.InstallFolder.is_absolute()) return std::nullopt;

  // The shortest leading part of the line that is the installation folder; what follows it is
  // walked from there without following any link.
  std::vector<std::string> parts = SplitParts(line);
  fs::path prefix("/");
  for (std::size_t n = 0; n + 1 < parts.size(); ++n) {
    prefix /= parts[n];
    if (!SameFolder(prefix, scope.InstallFolder)) continue;
    return TListedFile{scope.InstallFolder,
                       std::vector<std::string>(parts.begin() + static_cast<std::ptrdiff_t>(n) + 1, parts.end())};
  }
  return std::nullopt;
}

namespace {
// Nothing by that name: gone, or a name longer than any the system can hold.
bool NamesNothing(int error) { return error == ENOENT || error == ENAMETOOLONG; }
}  // namespace

TListedFolder WalkToListedFile(const TListedFile& file) {
  TListedFolder folder;
  if (file.Parts.empty()) {
    folder.State = TListedState::Refused;
    return folder;
  }
  const TDescriptor root(::open(file.Root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!root) {
    folder.State = NamesNothing(errno) ? TListedState::NoFolder : TListedState::Failed;
    return folder;
  }
  // The folders below the root: the one walk without links, from the root held open.
  std::string below;
  for (std::size_t k = 0; k + 1 < file.Parts.size(); ++k) {
    // A part that is no single name ("", ".", "..", or one holding "/") leads nowhere listed.
    const std::string& part = file.Parts[k];
    if (part.empty() || part == "." || part == ".." || part.find('/') != std::string::npos) {
      folder.State = TListedState::Refused;
      return folder;
    }
    below += (below.empty() ? "" : "/") + part;
  }
  TPathWalk walk = WalkPath(root.Get(), file.Root, below, {TLinks::Refused});
  if (walk.End == TWalkEnd::Reached && !S_ISDIR(walk.Last.st_mode)) {
    // A link, or something that is not a folder, where a folder should be.
    folder.State = TListedState::Refused;
    return folder;
  }
  if (walk.End != TWalkEnd::Reached) {
    folder.State = walk.End == TWalkEnd::Missing   ? TListedState::NoFolder
                   : walk.End == TWalkEnd::Refused ? TListedState::Refused
                                                   : TListedState::Failed;
    return folder;
  }
  const int fd = ::openat(walk.Folder.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    folder.State = TListedState::Failed;
    return folder;
  }
  folder.fd_.Reset(fd);
  struct stat st {};
  if (::fstatat(fd, file.Parts.back().c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    folder.State = NamesNothing(errno) ? TListedState::Missing : TListedState::Failed;
  } else {
    folder.State = S_ISDIR(st.st_mode) ? TListedState::Folder : TListedState::File;
  }
  return folder;
}

}  // namespace os
