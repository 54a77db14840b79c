/*
 * Replaces files whole through a temporary copy, and works out the mode a new file gets under the
 * umask.
 */
#include "os/file_replace.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

namespace os {
namespace fs = std::filesystem;

bool WriteFileReplacing(const fs::path& path, std::string_view text, fs::perms mode, std::error_code& ec) {
  ec.clear();
  // The copy sits beside the target, so the rename stays on one file system and swaps the file in
  // one step.
  std::string pattern = path.string() + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = mkstemp(name.data());
  if (fd < 0) {
    ec = std::error_code(errno, std::generic_category());
    return false;
  }
  // Failure closes the copy if it is still open and removes it.
  auto fail = [&](int error) {
    ec = std::error_code(error, std::generic_category());
    if (fd >= 0) close(fd);
    unlink(name.data());
    return false;
  };
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    ssize_t n = write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  // mkstemp made the copy 0600; the mode is set before it takes the target's name.
  if (fchmod(fd, static_cast<mode_t>(mode)) != 0) return fail(errno);
  if (fsync(fd) != 0) return fail(errno);
  int rc = close(fd);
  fd = -1;
  if (rc != 0) return fail(errno);
  if (std::rename(name.data(), path.c_str()) != 0) return fail(errno);
  return true;
}

fs::perms NewFileMode() {
  // 022 unless /proc/self/status gives the umask in octal; umask 027 gives 0640.
  unsigned mask = 022;
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) != 0) continue;
    try {
      mask = static_cast<unsigned>(std::stoul(line.substr(6), nullptr, 8)) & 0777;
    } catch (const std::exception&) {
    }
    break;
  }
  return static_cast<fs::perms>(0666 & ~mask);
}

}  // namespace os
