#include "os/shell_open.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <utility>
#include <vector>

#include "os/file_size_signal.h"
#include "os/typed_folder.h"

extern char** environ;

namespace os {
namespace {

ShellOpener& CurrentOpener() {
  static ShellOpener opener;
  return opener;
}

// A URI scheme is a letter followed by letters, digits, "+", "-" or "."; a one-letter "scheme"
// would be a drive letter, which never reaches this code on Linux but costs nothing to keep apart.
std::size_t SchemeLength(const std::string& target) {
  std::size_t colon = target.find(':');
  if (colon == std::string::npos || colon < 2) return 0;
  if (!std::isalpha(static_cast<unsigned char>(target[0]))) return 0;
  for (std::size_t i = 1; i < colon; ++i) {
    unsigned char c = static_cast<unsigned char>(target[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return 0;
  }
  return colon;
}

}  // namespace

std::string DesktopTarget(const std::string& target) {
  std::string result = target;
  std::size_t n = SchemeLength(target);
  for (std::size_t i = 0; i < n; ++i)
    result[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(result[i])));
  return result;
}

bool DesktopShellOpen(const ShellRequest& request) {
  if (request.Target.empty() || request.Target.front() == '-') return false;
  std::string target = DesktopTarget(request.Target);

  // Two forks: the child starts xdg-open and leaves at once, so the opener is adopted by init and
  // never lingers as a zombie of ours, and we wait only for the short-lived child.
  pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    setsid();
    RestoreFileSizeSignal();
    std::vector<char*> argv{const_cast<char*>("xdg-open"), target.data(), nullptr};
    pid_t opener = 0;
    int rc = posix_spawnp(&opener, "xdg-open", nullptr, nullptr, argv.data(), environ);
    _exit(rc == 0 ? 0 : 127);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string OpenerFolder(const std::string& folder) {
  const std::filesystem::path path(folder);
  const bool dotted = std::any_of(path.begin(), path.end(),
                                  [](const std::filesystem::path& part) { return part == "." || part == ".."; });
  if (!dotted || !path.is_absolute()) return folder;
  const std::string resolved = ResolvedFolderPath(folder).string();
  return resolved == "/" || folder.back() != '/' ? resolved : resolved + "/";
}

bool ShellOpen(ShellVerb verb, const std::string& target) {
  ShellRequest request{verb, target};
  const ShellOpener& opener = CurrentOpener();
  if (opener) return opener(request);
  return DesktopShellOpen(request);
}

ShellOpener SetShellOpener(ShellOpener opener) {
  return std::exchange(CurrentOpener(), std::move(opener));
}

}  // namespace os
