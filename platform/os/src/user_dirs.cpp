/*
 * Finds the user's home and base folders from the environment, and the desktop and documents
 * folders from user-dirs.dirs in the config folder. Environment values count only when absolute;
 * the home falls back to the effective user's password entry, then to the root. UserDirFromText
 * reads the file's shell-style assignments; the desktop and documents getters fall back to a name
 * under the home when the file or key gives nothing.
 */
#include "os/user_dirs.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace os {
namespace fs = std::filesystem;

namespace {

fs::path AbsoluteEnv(const char* name) {
  const char* value = std::getenv(name);
  // An unset or relative value gives an empty path, which callers take as a reason to use their
  // default.
  if (!value || value[0] != '/') return {};
  return fs::path(value);
}

bool IsFolder(const fs::path& path) {
  std::error_code ec;
  return !path.empty() && fs::is_directory(path, ec);
}

bool SameFolder(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  // An error, such as a path that does not exist, gives false through ec instead of an exception.
  return fs::equivalent(a, b, ec);
}

std::optional<fs::path> UserDir(const std::string& key) {
  std::ifstream in(XdgConfigHome() / "user-dirs.dirs");
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  return UserDirFromText(text.str(), key, HomeFolder());
}

}  // namespace

fs::path HomeFolder() {
  fs::path home = AbsoluteEnv("HOME");
  if (!home.empty()) return home;
  if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') return fs::path(pw->pw_dir);
  return fs::path("/");
}

fs::path XdgDataHome() {
  fs::path data = AbsoluteEnv("XDG_DATA_HOME");
  return data.empty() ? HomeFolder() / ".local" / "share" : data;
}

fs::path XdgConfigHome() {
  fs::path config = AbsoluteEnv("XDG_CONFIG_HOME");
  return config.empty() ? HomeFolder() / ".config" : config;
}

fs::path XdgCacheHome() {
  fs::path cache = AbsoluteEnv("XDG_CACHE_HOME");
  return cache.empty() ? HomeFolder() / ".cache" : cache;
}

// No fallback here: an empty path when the variable is unset or relative.
fs::path XdgRuntimeDir() { return AbsoluteEnv("XDG_RUNTIME_DIR"); }

std::optional<fs::path> UserDirFromText(const std::string& text, const std::string& key, const fs::path& home) {
  std::optional<fs::path> result;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    // The key must start the line after leading blanks and be followed at once by "="; for key
    // "XDG_DESKTOP_DIR" a line "XDG_DESKTOP_DIR_X=..." is skipped.
    if (line.compare(start, key.size(), key) != 0) continue;
    std::size_t pos = start + key.size();
    if (pos >= line.size() || line[pos] != '=') continue;
    ++pos;
    // The value is written in double quotes; inside them a backslash takes the next sign as is.
    std::string value;
    bool quoted = pos < line.size() && line[pos] == '"';
    if (quoted) ++pos;
    for (; pos < line.size(); ++pos) {
      char c = line[pos];
      if (quoted && c == '"') break;
      // An unquoted value ends at the first blank or carriage return.
      if (!quoted && (c == ' ' || c == '\t' || c == '\r')) break;
      if (c == '\\' && pos + 1 < line.size()) c = line[++pos];
      value += c;
    }
    // The last assignment wins, as when the shell reads the file.
    if (value == "$HOME") {
      result = home;
    } else if (value.rfind("$HOME/", 0) == 0) {
      // With home /home/u, "$HOME/Desk" becomes /home/u/Desk; substr(6) drops "$HOME/".
      result = home / value.substr(6);
    } else if (!value.empty() && value[0] == '/') {
      result = fs::path(value);
    } else {
      // Any other value, an empty one too, cancels the earlier assignments.
      result.reset();
    }
  }
  // lexically_normal tidies "." and ".." and doubled separators as text only, without looking at
  // the disk.
  if (result) *result = result->lexically_normal();
  return result;
}

fs::path DesktopFolder() {
  fs::path home = HomeFolder();
  fs::path desktop = UserDir("XDG_DESKTOP_DIR").value_or(home / "Desktop");
  // A desktop that is missing or is the home itself gives an empty path, whereas documents fall
  // back to the home.
  if (!IsFolder(desktop) || SameFolder(desktop, home)) return {};
  return desktop;
}

fs::path DocumentsFolder() {
  fs::path home = HomeFolder();
  fs::path documents = UserDir("XDG_DOCUMENTS_DIR").value_or(home / "Documents");
  return IsFolder(documents) ? documents : home;
}

}  // namespace os
