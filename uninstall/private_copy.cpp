#include "private_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <system_error>

#include "os/folder_walk.h"
#include "os/install_list.h"
#include "os/program_start.h"
#include "os/regular_file.h"
#include "os/temp_folder.h"
#include "os/user_dirs.h"

namespace uninstall {
namespace fs = std::filesystem;

namespace {

// Writes bytes into a new file of that name in the folder that folderFd holds and answers a
// read-only descriptor of it. The open is exclusive and follows no link, so the file is one this
// run made and nothing that was there is written through. The writer is closed (a program with a
// writer open cannot be started), and the file opened again is checked to be the one written and
// to hold exactly those bytes; an empty descriptor when any of that fails.
os::TDescriptor WriteNewFile(int folderFd, const char* name, const std::string& bytes, mode_t mode) {
  os::TDescriptor out(::openat(folderFd, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
  if (!out) return {};
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(out.Get(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return {};
    done += static_cast<std::size_t>(n);
  }
  struct stat written {};
  if (::fchmod(out.Get(), mode) != 0 || ::fstat(out.Get(), &written) != 0) return {};
  // A failed close may be a lost write; the descriptor is gone either way.
  if (::close(out.Release()) != 0) return {};

  os::TDescriptor in(::openat(folderFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat st {};
  if (!in || ::fstat(in.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != written.st_dev ||
      st.st_ino != written.st_ino || static_cast<std::uintmax_t>(st.st_size) != bytes.size())
    return {};
  std::string read(bytes.size(), '\0');
  for (std::size_t done = 0; done < read.size();) {
    const ssize_t n = ::pread(in.Get(), read.data() + done, read.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return {};
    done += static_cast<std::size_t>(n);
  }
  if (read != bytes) return {};
  return in;
}

// Why the folder, as its descriptor shows it, may not hold our private folder (empty when it may):
// whoever may move what is in it could rename our folder away and put one of their own in its
// place. The rule is the one for every folder another user may change, as it stands for a
// temporary folder: a folder of this user's (or root's) that nobody else may write, or one that
// others may write but where the sticky bit keeps each name to its owner.
std::string UnsafeBase(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::strerror(errno);
  return os::OthersMayChange(st, nullptr, os::TFolderUse::Temporary);
}

// Makes the folder and every missing folder above it, each with mode 0700 as the base-directory
// convention asks of the folders it names; the folders made are added to made, the top first.
void MakeMissingFolders(const fs::path& folder, std::vector<fs::path>& made) {
  std::vector<fs::path> missing;
  for (fs::path f = folder; !f.empty() && f != f.root_path(); f = f.parent_path()) {
    struct stat st {};
    if (::lstat(f.c_str(), &st) == 0 || errno != ENOENT) break;
    missing.push_back(f);
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    // Someone else may make it first; the check before use sees whose it is.
    if (::mkdir(it->c_str(), 0700) != 0) return;
    made.push_back(*it);
  }
}

// Takes away what the first run put in its private folder, then the folder itself; anything else
// in it keeps the folder.
void RemovePrivateFolder(int baseFd, const std::string& name, int folderFd) {
  ::unlinkat(folderFd, kTempCopyName, 0);
  ::unlinkat(folderFd, os::kListName, 0);
  ::unlinkat(baseFd, name.c_str(), AT_REMOVEDIR);
}

// Opens the folder at an absolute path without following a link anywhere on the way (the one walk
// without links), so that the folder held is the one the path names now without any.
os::TDescriptor OpenFolderWithoutLinks(const fs::path& path) {
  int error = 0;
  os::TDescriptor fd = os::OpenFolderWithoutLinks(path, error);
  errno = error;
  return fd;
}

// Whether the file system of the folder that fd holds lets programs be started from it.
bool ProgramsMayRunIn(int fd) {
  struct statvfs info {};
  return fstatvfs(fd, &info) != 0 || (info.f_flag & ST_NOEXEC) == 0;
}

}  // namespace

std::vector<TCopyBase> CopyFolderBases() {
  std::vector<TCopyBase> bases;
  const auto add = [&](const fs::path& base, bool makeWhenMissing) {
    if (base.empty()) return;
    for (const TCopyBase& known : bases) {
      std::error_code ec;
      if (known.Folder == base || fs::equivalent(known.Folder, base, ec)) return;
    }
    bases.push_back({base, makeWhenMissing});
  };
  add(os::SystemTempFolder(), false);
  add(os::XdgRuntimeDir(), false);
  add(os::XdgCacheHome(), true);
  return bases;
}

TCopyOutcome StartPrivateCopy(const TCopyRequest& request) {
  TCopyOutcome outcome;
  std::error_code ec;
  // Both originals are read once, and only what was read is written: the list is outside input,
  // and neither name is looked up again.
  const fs::path ownList = request.InstallFolder / os::kListName;
  const os::TInstallListText list = os::ReadInstallList(ownList);
  if (!list.Usable) {
    outcome.Unusable = ownList;
    outcome.UnusableReason = list.Refusal;
    return outcome;
  }
  // The program image is the kernel's link to the running file: it is followed.
  const os::TFileBytes program =
      os::ReadRegularFile(request.ProgramImage, kLargestProgram, os::TLinkAtName::Followed, "it is larger than any program of ours");
  if (!program.Read) {
    outcome.Unusable = request.ProgramImage;
    outcome.UnusableReason = program.Refusal;
    return outcome;
  }

  std::vector<fs::path> made;  // folders this run made, the top first
  for (const TCopyBase& base : request.Bases) {
    if (base.MakeWhenMissing) MakeMissingFolders(base.Folder, made);
    // The copy is named by the folder's path without links, and the folder is opened so, without
    // following any: its name is what the copy takes for its own, and a link on the way, which its
    // owner may point elsewhere once the copy runs, would lead that name to their folder. The
    // folder is checked through the descriptor the private folder is then made in, right before it
    // is made, whoever made the folder and whatever its name led to before.
    const fs::path baseFolder = fs::canonical(base.Folder, ec);
    const os::TDescriptor baseFd = ec ? os::TDescriptor() : OpenFolderWithoutLinks(baseFolder);
    std::string unsafe = ec ? ec.message() : baseFd ? UnsafeBase(baseFd.Get()) : std::strerror(errno);
    std::string name;
    os::TDescriptor folder;
    if (unsafe.empty()) {
      folder = os::MakePrivateFolderAt(baseFd.Get(), kTempFolderPrefix, name, ec);
      if (!folder) unsafe = ec.message();
    }
    if (!unsafe.empty()) {
      outcome.Refusals.push_back({base.Folder, unsafe});
      continue;
    }
    const fs::path temp = baseFolder / name;
    if (request.OnStep) request.OnStep(TCopyStep::FolderMade, temp);
    // From here on the folder is reached only through its descriptor: whatever is renamed into
    // its place, or over the copy's name, is neither written, compared nor started.
    const os::TDescriptor copy = WriteNewFile(folder.Get(), kTempCopyName, program.Bytes, 0700);
    const os::TDescriptor listCopy = copy ? WriteNewFile(folder.Get(), os::kListName, list.Text, 0600) : os::TDescriptor();
    const char* reason = "the copy could not be written";
    if (copy && listCopy) {
      if (request.OnStep) request.OnStep(TCopyStep::CopiesChecked, temp);
      const fs::path program = temp / kTempCopyName;
      if (os::StartProgramFile(copy.Get(), program, {request.InstallFolder.string()})) {
        outcome.Started = true;
        outcome.Copy = program;
        return outcome;
      }
      reason = ProgramsMayRunIn(folder.Get()) ? "the copy could not be started" : "programs may not be started in this folder";
    }
    RemovePrivateFolder(baseFd.Get(), name, folder.Get());
    outcome.Refusals.push_back({base.Folder, reason});
  }
  // No folder worked: the ones made for it go again (a folder something was put in since stays).
  for (auto it = made.rbegin(); it != made.rend(); ++it) ::rmdir(it->c_str());
  return outcome;
}

bool NamesPrivateCopy(const fs::path& program) {
  const std::string folder = program.parent_path().filename().string();
  return program.filename() == kTempCopyName && folder.rfind(kTempFolderPrefix, 0) == 0 &&
         folder.size() == std::string(kTempFolderPrefix).size() + os::kPrivateFolderSuffixLength;
}

TPrivateFolder OpenPrivateFolder(const fs::path& program) {
  TPrivateFolder folder;
  folder.Folder = program.parent_path();
  folder.name_ = folder.Folder.filename().string();
  folder.IsCopy = NamesPrivateCopy(program);
  if (!folder.IsCopy) return folder;
  // The folder is judged by what it is, not by where the temporary folder is said to be now: a
  // $TMPDIR that has been pointed elsewhere since the first run changes nothing of it.
  const fs::path base = folder.Folder.parent_path();
  // The same checks as the first run's, through the descriptors the list is then read in: a base
  // that passes them, the folder opened without following a link, this user's and closed to
  // everyone else.
  folder.base_ = OpenFolderWithoutLinks(base);
  if (!folder.base_) {
    folder.Refusal = errno == ELOOP ? "its path passes through a link" : std::strerror(errno);
    return folder;
  }
  if (std::string unsafe = UnsafeBase(folder.base_.Get()); !unsafe.empty()) {
    folder.Refusal = "the folder it is in: " + unsafe;
    return folder;
  }
  os::TDescriptor fd(::openat(folder.base_.Get(), folder.name_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat st {};
  if (!fd) {
    folder.Refusal = errno == ELOOP || errno == ENOTDIR ? "it is not a folder" : std::strerror(errno);
  } else if (::fstat(fd.Get(), &st) != 0) {
    folder.Refusal = std::strerror(errno);
  } else if (st.st_uid != ::geteuid()) {
    folder.Refusal = "it belongs to another user";
  } else if ((st.st_mode & 07777) != 0700) {
    folder.Refusal = "it is not closed to other users";
  } else {
    folder.folder_ = std::move(fd);
  }
  return folder;
}

void LeavePrivateFolder(TPrivateFolder& folder) {
  if (!folder.IsCopy || !folder.Refusal.empty() || !folder.folder_) return;
  RemovePrivateFolder(folder.base_.Get(), folder.name_, folder.folder_.Get());
  folder.folder_.Reset();
}

}  // namespace uninstall
