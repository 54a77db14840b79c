#include "private_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include "os/install_list.h"
#include "os/program_start.h"
#include "os/temp_folder.h"
#include "os/user_dirs.h"

namespace uninstall {
namespace fs = std::filesystem;

namespace {

bool ReadWhole(const fs::path& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool WriteWhole(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return !out.fail();
}

// The copy holds exactly the bytes read from the original.
bool HoldsBytes(const fs::path& copy, const std::string& bytes) {
  std::string read;
  return ReadWhole(copy, read) && read == bytes;
}

// The running program's bytes. An empty answer is the bytes; otherwise why they were not read.
std::string ReadProgram(const fs::path& image, std::string& bytes) {
  bytes.clear();
  // Without waiting on a pipe or a device that stands at the name.
  const int fd = ::open(image.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  std::string why;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    why = std::strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    why = "it is not a regular file";
  } else if (static_cast<std::uintmax_t>(st.st_size) > kLargestProgram) {
    why = "it is larger than any program of ours";
  } else {
    char buffer[65536];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        why = std::strerror(errno);
        break;
      }
      if (n == 0) break;
      // It may grow after the check.
      if (bytes.size() + static_cast<std::size_t>(n) > kLargestProgram) {
        why = "it is larger than any program of ours";
        break;
      }
      bytes.append(buffer, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  if (!why.empty()) bytes.clear();
  return why;
}

// A folder of this user's alone: nobody else may write into it, so nobody else can move our
// private folder out of it and put another in its place.
bool UsersOwnFolder(const fs::path& folder) {
  struct stat st {};
  return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 022) == 0;
}

// Whether the folder's file system lets programs be started from it.
bool ProgramsMayRunIn(const fs::path& folder) {
  struct statvfs info {};
  return statvfs(folder.c_str(), &info) != 0 || (info.f_flag & ST_NOEXEC) == 0;
}

// A folder the first run made for its copy: in one of the folders above, under the copy's prefix, a
// real folder of this user that nobody else may enter.
bool IsPrivateCopyFolder(const fs::path& folder) {
  const std::string name = folder.filename().string();
  if (name.rfind(kTempFolderPrefix, 0) != 0 || name.size() != std::string(kTempFolderPrefix).size() + 6) return false;
  const std::vector<TCopyBase> bases = CopyFolderBases();
  if (std::none_of(bases.begin(), bases.end(), [&](const TCopyBase& base) {
        std::error_code ec;
        return fs::equivalent(folder.parent_path(), base.Folder, ec);
      }))
    return false;
  struct stat st {};
  return lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 0777) == 0700;
}

}  // namespace

std::vector<TCopyBase> CopyFolderBases() {
  std::vector<TCopyBase> bases{{os::SystemTempFolder()}};
  const auto add = [&](const fs::path& base) {
    if (base.empty() || !UsersOwnFolder(base)) return;
    for (const TCopyBase& known : bases) {
      std::error_code ec;
      if (fs::equivalent(known.Folder, base, ec)) return;
    }
    bases.push_back({base});
  };
  add(os::XdgRuntimeDir());
  const fs::path cache = os::XdgCacheHome();
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(cache, ec)))
    bases.push_back({cache, true});
  else
    add(cache);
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
  std::string programBytes;
  if (std::string why = ReadProgram(request.ProgramImage, programBytes); !why.empty()) {
    outcome.Unusable = request.ProgramImage;
    outcome.UnusableReason = why;
    return outcome;
  }

  for (const TCopyBase& base : request.Bases) {
    // A folder of our own: nothing can have been planted in it, and nobody else can swap the
    // copies between the check below and the start.
    if (base.MakeWhenMissing && !fs::exists(fs::symlink_status(base.Folder, ec)) &&
        fs::create_directories(base.Folder, ec))
      fs::permissions(base.Folder, fs::perms::owner_all, ec);
    const fs::path temp = os::MakePrivateFolderIn(base.Folder, kTempFolderPrefix, ec);
    if (temp.empty()) {
      outcome.Refusals.push_back({base.Folder, ec.message()});
      continue;
    }
    const fs::path program = temp / kTempCopyName;
    const fs::path listCopy = temp / os::kListName;
    const char* reason = nullptr;
    if (!WriteWhole(program, programBytes) || !WriteWhole(listCopy, list.Text) || !HoldsBytes(program, programBytes) ||
        !HoldsBytes(listCopy, list.Text)) {
      reason = "the copy could not be written";
    } else {
      fs::permissions(program, fs::perms::owner_all, ec);
      if (!ec && os::StartProgram(program, {request.InstallFolder.string()})) {
        outcome.Started = true;
        outcome.Copy = program;
        outcome.Refusals.clear();
        return outcome;
      }
      reason = ProgramsMayRunIn(temp) ? "the copy could not be started" : "programs may not be started in this folder";
    }
    fs::remove_all(temp, ec);
    outcome.Refusals.push_back({base.Folder, reason});
  }
  return outcome;
}

void LeavePrivateFolder(const fs::path& program) {
  const fs::path folder = program.parent_path();
  if (program.filename() != kTempCopyName || !IsPrivateCopyFolder(folder)) return;
  // The folder is opened without following a link, and only the two files the first run put
  // there are taken out of it; anything else in it keeps the folder. A running program may
  // remove its own file: the kernel keeps it until the program ends.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  ::unlinkat(fd, kTempCopyName, 0);
  ::unlinkat(fd, os::kListName, 0);
  ::close(fd);
  ::rmdir(folder.c_str());
}

}  // namespace uninstall
