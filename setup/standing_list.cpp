#include "standing_list.h"

#include <optional>
#include <set>

#include "os/install_list.h"

namespace setup {
namespace fs = std::filesystem;

std::vector<std::string> StandingListLines(const fs::path& path, const std::string& folder, const fs::path& launcher) {
  std::vector<std::string> kept;
  const os::TInstallListText list = os::ReadInstallList(path);
  if (!list.Usable) return kept;
  const std::vector<std::string>& lines = list.Lines;

  // The uninstaller's own rule decides which lines name a file of the installation.
  os::TRemovalScope scope;
  if (!folder.empty() && folder.front() == '/') scope.InstallFolder = fs::path(folder);
  scope.Launcher = launcher;
  const std::string launcherLine = launcher.empty() ? std::string() : launcher.lexically_normal().string();
  std::set<std::string> seen;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const std::optional<os::TListedFile> file = os::CheckListedPath(scope, line);
    // Still there as the setup would have written it: reached without passing a link below its
    // root, and not a folder.
    if (!file || os::WalkToListedFile(*file).State != os::TListedState::File) continue;

    std::string keep = line;
    if (line != launcherLine) {
      // The list itself is always its own last line.
      if (file->Parts.size() == 1 && file->Parts.front() == os::kListName) continue;
      // Spelled as this run spells the folder, so that a folder reached another way the first
      // time is not listed twice.
      keep = folder;
      for (std::size_t k = 0; k < file->Parts.size(); ++k) keep += (k ? "/" : "") + file->Parts[k];
    }
    if (!seen.insert(keep).second) continue;
    kept.push_back(keep);
  }
  return kept;
}

}  // namespace setup
