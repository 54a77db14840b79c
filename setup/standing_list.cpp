#include "standing_list.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QSet>

#include <optional>
#include <string>
#include <vector>

namespace setup {
namespace fs = std::filesystem;

namespace {

// A list names a few dozen files; anything far larger is not one the setup wrote.
constexpr off_t kLargestList = 1 << 20;

// The whole text of a regular file, opened without following a link and without waiting on a
// pipe or a device put at its name.
std::optional<std::string> ReadRegularFile(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::optional<std::string> text;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kLargestList) {
    text.emplace();
    char buffer[8192];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 || text->size() + static_cast<std::size_t>(n) > static_cast<std::size_t>(kLargestList)) {
        text.reset();
        break;
      }
      if (n == 0) break;
      text->append(buffer, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  return text;
}

// CR LF, a lone LF and a lone CR each end a line, as the uninstaller reads the list.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  bool open = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      open = false;
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += c;
      open = true;
    }
  }
  if (open) lines.push_back(line);
  return lines;
}

// The names of an absolute path in normal form ("/" first, no empty, "." or ".." name, no trailing
// "/", no NUL); nothing for any other text.
std::optional<std::vector<std::string>> NormalParts(const std::string& line) {
  if (line.size() < 2 || line.front() != '/' || line.back() == '/' || line.find('\0') != std::string::npos)
    return std::nullopt;
  std::vector<std::string> parts;
  for (std::size_t start = 1; start <= line.size();) {
    std::size_t slash = line.find('/', start);
    if (slash == std::string::npos) slash = line.size();
    std::string part = line.substr(start, slash - start);
    if (part.empty() || part == "." || part == "..") return std::nullopt;
    parts.push_back(std::move(part));
    start = slash + 1;
  }
  return parts;
}

bool IsFolder(const struct stat& st) { return S_ISDIR(st.st_mode); }

// Something at path, looked at as it is (a link as a link), that is not a folder.
bool NamesAFile(const fs::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && !IsFolder(st);
}

// The names below the installation folder when a leading part of the path is that folder (the
// same folder, also when the earlier list reached it another way), every folder after it is a
// real folder and not a link, and the last name is a file. The shortest such leading part counts,
// as for the uninstaller.
std::optional<std::vector<std::string>> BelowFolder(const std::vector<std::string>& parts, const struct stat& folder) {
  fs::path prefix("/");
  for (std::size_t n = 0; n + 1 < parts.size(); ++n) {
    prefix /= parts[n];
    struct stat st {};
    if (::stat(prefix.c_str(), &st) != 0 || !IsFolder(st) || st.st_dev != folder.st_dev || st.st_ino != folder.st_ino)
      continue;
    std::vector<std::string> below(parts.begin() + static_cast<std::ptrdiff_t>(n) + 1, parts.end());
    fs::path walked = prefix;
    for (std::size_t k = 0; k + 1 < below.size(); ++k) {
      walked /= below[k];
      struct stat inner {};
      if (::lstat(walked.c_str(), &inner) != 0 || !IsFolder(inner)) return std::nullopt;
    }
    if (!NamesAFile(walked / below.back())) return std::nullopt;
    return below;
  }
  return std::nullopt;
}

}  // namespace

QStringList StandingListLines(const fs::path& path, const QString& folder, const fs::path& launcher) {
  QStringList kept;
  const std::optional<std::string> text = ReadRegularFile(path);
  if (!text) return kept;
  const std::vector<std::string> lines = Lines(*text);
  if (lines.empty() || lines.front() != kInstallListMarker) return kept;

  struct stat installFolder {};
  const bool haveFolder = folder.startsWith(QLatin1Char('/')) && ::stat(folder.toStdString().c_str(), &installFolder) == 0 &&
                          IsFolder(installFolder);
  const std::string launcherLine = launcher.empty() ? std::string() : launcher.lexically_normal().string();
  QSet<QString> seen;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    // The setup writes its lines in UTF-8; a line that is not cannot be one of them.
    const QString utf16 = QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
    if (utf16.toUtf8() != QByteArray::fromStdString(line)) continue;
    const std::optional<std::vector<std::string>> parts = NormalParts(line);
    if (!parts) continue;

    QString keep;
    if (!launcherLine.empty() && line == launcherLine) {
      if (NamesAFile(launcherLine)) keep = utf16;
    } else if (haveFolder) {
      const std::optional<std::vector<std::string>> below = BelowFolder(*parts, installFolder);
      // The list itself is always its own last line.
      if (!below || (below->size() == 1 && below->front() == "Uninstall.txt")) continue;
      keep = folder;
      for (std::size_t k = 0; k < below->size(); ++k)
        keep += (k ? QStringLiteral("/") : QString()) + QString::fromStdString((*below)[k]);
    }
    if (keep.isEmpty() || seen.contains(keep)) continue;
    seen.insert(keep);
    kept << keep;
  }
  return kept;
}

}  // namespace setup
