/*
 * Lists running processes by reading /proc. Each all-digit entry gives a pid. The executable name
 * comes from that entry's exe link, else from the first command-line argument, else from the comm
 * file. ExeFileName strips the " (deleted)" suffix the kernel adds to a link target. Entries whose
 * name comes out empty are dropped.
 */
#include "os/process_list.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace os {
namespace fs = std::filesystem;

namespace {

std::string ReadSmallFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string LastComponent(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string ExeFileName(const std::string& linkTarget) {
  std::string name = LastComponent(linkTarget);
  const std::string deleted = " (deleted)";
  // Linux appends " (deleted)" to the exe link of a program whose file was removed, so "app
  // (deleted)" gives "app"; a name that is exactly " (deleted)" is kept as it is.
  if (name.size() > deleted.size() && name.compare(name.size() - deleted.size(), deleted.size(), deleted) == 0)
    name.resize(name.size() - deleted.size());
  return name;
}

std::vector<TProcessEntry> ProcessSnapshot() {
  std::vector<TProcessEntry> result;
  std::error_code ec;
  // A failure to open or advance /proc ends the loop with what was gathered so far, and no error
  // is reported.
  for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
    const std::string pidText = it->path().filename().string();
    if (pidText.empty() || !std::all_of(pidText.begin(), pidText.end(), [](unsigned char c) { return std::isdigit(c); }))
      continue;
    TProcessEntry entry;
    entry.Pid = std::stoi(pidText);
    std::error_code linkError;
    fs::path exe = fs::read_symlink(it->path() / "exe", linkError);
    if (!linkError) {
      entry.ExeFile = ExeFileName(exe.string());
    } else {
      // Another user's process, or a kernel thread: the command line is readable for the first.
      std::string cmdline = ReadSmallFile(it->path() / "cmdline");
      // cmdline holds NUL-separated arguments, so the text up to the first NUL is the first
      // argument; with no NUL, find gives npos and the whole text is taken.
      std::string first = cmdline.substr(0, cmdline.find('\0'));
      if (!first.empty()) {
        entry.ExeFile = LastComponent(first);
      } else {
        // A kernel thread has an empty cmdline but still a comm name, which ends with a newline
        // trimmed below.
        std::string comm = ReadSmallFile(it->path() / "comm");
        while (!comm.empty() && comm.back() == '\n') comm.pop_back();
        entry.ExeFile = comm;
      }
    }
    // A process that ended while the folder was read leaves nothing to look at.
    if (!entry.ExeFile.empty()) result.push_back(std::move(entry));
  }
  return result;
}

}  // namespace os
