#include "os/desktop_launcher.h"

#include "gdi/file_replace.h"
#include "os/desktop_entry.h"

namespace os {
namespace fs = std::filesystem;

std::string LauncherText(const std::string& name, const fs::path& target) {
  std::vector<std::pair<std::string, std::string>> keys{{"Type", "Application"}, {"Version", "1.4"}, {"Name", name}};
  for (auto& key : DesktopProgramKeys(target.string(), target.parent_path().string())) keys.push_back(std::move(key));
  keys.emplace_back("Terminal", "false");
  keys.emplace_back("Categories", "AudioVideo;Video;");
  return DesktopEntryText(keys);
}

fs::path WriteDesktopLauncher(const fs::path& folder, const std::string& name, const fs::path& target,
                              std::error_code& ec) {
  fs::path path = folder / (name + ".desktop");
  if (!ReplaceFile(path, LauncherText(name, target),
                   fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                       fs::perms::others_exec,
                   ec))
    return {};
  return path;
}

}  // namespace os
