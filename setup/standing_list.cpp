#include "standing_list.h"

#include <QSet>

#include <optional>
#include <string>
#include <vector>

#include "os/install_list.h"

namespace setup {
namespace fs = std::filesystem;

QStringList StandingListLines(const fs::path& path, const QString& folder, const fs::path& launcher) {
  QStringList kept;
  const os::TInstallListText list = os::ReadInstallList(path);
  if (!list.Usable) return kept;
  const std::vector<std::string>& lines = list.Lines;

  // The uninstaller's own rule decides which lines name a file of the installation.
  os::TRemovalScope scope;
  if (folder.startsWith(QLatin1Char('/'))) scope.InstallFolder = fs::path(folder.toStdString());
  scope.Launcher = launcher;
  const std::string launcherLine = launcher.empty() ? std::string() : launcher.lexically_normal().string();
  QSet<QString> seen;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    // The setup writes its lines in UTF-8; a line that is not cannot be one of them.
    const QString utf16 = QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
    if (utf16.toUtf8() != QByteArray::fromStdString(line)) continue;
    const std::optional<os::TListedFile> file = os::CheckListedPath(scope, line);
    // Still there as the setup would have written it: reached without passing a link below its
    // root, and not a folder.
    if (!file || os::WalkToListedFile(*file).State != os::TListedState::File) continue;

    QString keep = utf16;
    if (line != launcherLine) {
      // The list itself is always its own last line.
      if (file->Parts.size() == 1 && file->Parts.front() == os::kListName) continue;
      // Spelled as this run spells the folder, so that a folder reached another way the first
      // time is not listed twice.
      keep = folder;
      for (std::size_t k = 0; k < file->Parts.size(); ++k)
        keep += (k ? QStringLiteral("/") : QString()) + QString::fromStdString(file->Parts[k]);
    }
    if (seen.contains(keep)) continue;
    seen.insert(keep);
    kept << keep;
  }
  return kept;
}

}  // namespace setup
