#pragma once
// A launcher on the user's desktop: a freedesktop ".desktop" file that starts a program.
#include <filesystem>
#include <string>
#include <system_error>

namespace os {

// The text of a launcher named name that starts target in its own folder.
std::string LauncherText(const std::string& name, const std::filesystem::path& target);

// Writes folder/<name>.desktop for target, replacing a launcher of that name, executable as the
// desktops want a trusted launcher to be. Returns the launcher's path, or an empty path with ec set
// when it could not be written (nothing is left behind then).
std::filesystem::path WriteDesktopLauncher(const std::filesystem::path& folder, const std::string& name,
                                           const std::filesystem::path& target, std::error_code& ec);

}  // namespace os
