#include "file_removal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace uninstall {
namespace {
// Nothing by that name: gone, or a name longer than any the system can hold.
bool NamesNothing(int error) { return error == ENOENT || error == ENAMETOOLONG; }
}  // namespace

int OpenListedFolder(const os::TListedFile& file, TRemoval& outcome) {
  outcome = TRemoval::Refused;
  if (file.Parts.empty()) return -1;
  int fd = open(file.Root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    outcome = NamesNothing(errno) ? TRemoval::Missing : TRemoval::Failed;
    return -1;
  }
  for (std::size_t k = 0; k + 1 < file.Parts.size(); ++k) {
    int next = openat(fd, file.Parts[k].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    int error = errno;
    close(fd);
    if (next < 0) {
      // ELOOP: a link; ENOTDIR: a file where a folder should be.
      outcome = NamesNothing(error) ? TRemoval::Missing : (error == ELOOP || error == ENOTDIR) ? TRemoval::Refused : TRemoval::Failed;
      return -1;
    }
    fd = next;
  }
  return fd;
}

TRemoval RemoveListedFile(const os::TListedFile& file) {
  TRemoval outcome;
  int fd = OpenListedFolder(file, outcome);
  if (fd < 0) return outcome;
  const std::string& name = file.Parts.back();
  struct stat st {};
  if (fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    int error = errno;
    close(fd);
    return NamesNothing(error) ? TRemoval::Missing : TRemoval::Failed;
  }
  // Folders stay; a link is removed as the name it is, its target is never touched.
  if (S_ISDIR(st.st_mode)) {
    close(fd);
    return TRemoval::Refused;
  }
  int rc = unlinkat(fd, name.c_str(), 0);
  int error = errno;
  close(fd);
  if (rc == 0) return TRemoval::Removed;
  return NamesNothing(error) ? TRemoval::Missing : TRemoval::Failed;
}

}  // namespace uninstall
