/*
 * Writes a desktop launcher whose entry starts a program, replacing any launcher already at that
 * name.
 */
#include "os/desktop_launcher.h"

#include "gdi/file_replace.h"
#include "os/desktop_entry.h"

namespace os {
namespace fs = std::filesystem;

std::string LauncherText(const std::string& name, const fs::path& target) {
  // The program's own folder is the folder it is started in.
  return DesktopApplicationText(name, DesktopProgramKeys(target.string(), target.parent_path().string()));
}

fs::path WriteDesktopLauncher(const fs::path& folder, const std::string& name, const fs::path& target,
                              std::error_code& ec) {
  fs::path path = folder / (name + ".desktop");
  // The launcher gets mode rwxr-xr-x; when it cannot be replaced, ec is set and the path returned
  // is empty.
  if (!ReplaceFile(path, LauncherText(name, target),
                   fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                       fs::perms::others_exec,
                   ec))
    return {};
  return path;
}

}  // namespace os
