/*
 * Makes uniquely named folders that only the effective user may enter, and finds the system's
 * temporary folder. MakePrivateFolderAt draws a random suffix and creates prefix plus suffix with
 * mkdirat, drawing again on a name clash. It then opens the new folder without following links and
 * checks its type, owner and mode on that descriptor before returning it with its name.
 */
#include "os/temp_folder.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace os {
namespace fs = std::filesystem;

fs::path SystemTempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::error_code ec;
  // TMPDIR counts only when it is absolute and names an existing folder; otherwise /tmp.
  if (tmp && tmp[0] == '/' && fs::is_directory(tmp, ec)) return fs::path(tmp);
  return fs::path("/tmp");
}

namespace {

// A suffix in mkdtemp's alphabet, from the kernel's random source.
bool RandomSuffix(std::string& suffix, std::error_code& ec) {
  static constexpr char kSigns[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[kPrivateFolderSuffixLength];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ec = std::error_code(errno, std::generic_category());
      return false;
    }
    got += static_cast<std::size_t>(n);
  }
  suffix.clear();
  // Each random byte picks one of the 62 signs by its remainder, so the suffix has one sign per
  // byte, kPrivateFolderSuffixLength in all.
  for (unsigned char b : bytes) suffix += kSigns[b % (sizeof kSigns - 1)];
  return true;
}

}  // namespace

TDescriptor MakePrivateFolderAt(int parentFd, const std::string& prefix, std::string& name, std::error_code& ec) {
  ec.clear();
  name.clear();
  std::string candidate;
  for (int attempt = 0;; ++attempt) {
    std::string suffix;
    if (!RandomSuffix(suffix, ec)) return {};
    candidate = prefix + suffix;
    if (::mkdirat(parentFd, candidate.c_str(), 0700) == 0) break;
    // Clashes allow 101 tries, attempts 0 to 100; any other error stops at once.
    if (errno != EEXIST || attempt == 100) {
      ec = std::error_code(errno, std::generic_category());
      return {};
    }
  }
  TDescriptor folder(::openat(parentFd, candidate.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat st {};
  int error = 0;
  // The process's umask may have taken rights away; nobody else can have changed them.
  if (!folder || ::fchmod(folder.Get(), 0700) != 0 || ::fstat(folder.Get(), &st) != 0)
    error = errno;
  else if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 07777) != 0700)
    error = EPERM;
  if (error == 0) {
    name = candidate;
    return folder;
  }
  ec = std::error_code(error, std::generic_category());
  // On failure the descriptor is closed before the folder is removed, and name stays empty.
  folder.Reset();
  ::unlinkat(parentFd, candidate.c_str(), AT_REMOVEDIR);
  return {};
}

}  // namespace os
