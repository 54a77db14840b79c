/*
 * Reads a whole file into memory only when it is a regular file no larger than a limit, giving
 * either its bytes or a reason for refusing. ReadRegularFile is ReadRegularFileAt resolved against
 * the working folder. The type and size are tested with fstat on the descriptor already opened, so
 * they belong to the file that is then read.
 */
#include "os/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace os {

TFileBytes ReadRegularFile(const std::filesystem::path& path, std::size_t largest, TLinkAtName link,
                           const std::string& tooLargeReason) {
  return ReadRegularFileAt(AT_FDCWD, path, largest, link, tooLargeReason);
}

TFileBytes ReadRegularFileAt(int folderFd, const std::filesystem::path& path, std::size_t largest, TLinkAtName link,
                             const std::string& tooLargeReason) {
  TFileBytes file;
  // O_NONBLOCK keeps the open of a FIFO or device from blocking before fstat can refuse it;
  // O_NOFOLLOW makes a link at the last name fail with ELOOP.
  const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (link == TLinkAtName::Refused ? O_NOFOLLOW : 0);
  const int fd = ::openat(folderFd, path.c_str(), flags);
  if (fd < 0) {
    const int error = errno;
    file.Refusal = error == ELOOP && link == TLinkAtName::Refused ? "it is a link"
                   : error == ENOENT                              ? "it does not exist"
                                                                  : std::strerror(error);
    return file;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    file.Refusal = std::strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    file.Refusal = "it is not a regular file";
  } else if (static_cast<std::uintmax_t>(st.st_size) > largest) {
    file.Refusal = tooLargeReason;
  } else {
    char buffer[65536];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        file.Refusal = std::strerror(errno);
        break;
      }
      if (n == 0) break;
      // The limit is checked again while reading, since the file can grow after fstat: with
      // largest 100, 60 bytes held and a chunk of 50, 110 > 100 refuses.
      if (file.Bytes.size() + static_cast<std::size_t>(n) > largest) {
        file.Refusal = tooLargeReason;
        break;
      }
      file.Bytes.append(buffer, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  // Read holds only when no reason was set, and bytes read before a refusal are dropped.
  file.Read = file.Refusal.empty();
  if (!file.Read) file.Bytes.clear();
  return file;
}

}  // namespace os
