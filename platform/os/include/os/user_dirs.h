#pragma once
// The user's folders as the freedesktop base-directory and user-dirs conventions name them.
#include <filesystem>
#include <optional>
#include <string>

namespace os {

// $HOME, or the password database's home folder when it is unset or not absolute.
std::filesystem::path HomeFolder();
// $XDG_DATA_HOME when it is absolute, else ~/.local/share.
std::filesystem::path XdgDataHome();
// $XDG_CONFIG_HOME when it is absolute, else ~/.config.
std::filesystem::path XdgConfigHome();
// $XDG_CACHE_HOME when it is absolute, else ~/.cache. It need not exist yet.
std::filesystem::path XdgCacheHome();
// $XDG_RUNTIME_DIR when it is absolute; empty when the session names none.
std::filesystem::path XdgRuntimeDir();

// The value of one key ("XDG_DESKTOP_DIR") in the text of a user-dirs.dirs file, with a leading
// "$HOME" replaced by home; std::nullopt when the key is absent or its value is neither
// "$HOME/…" nor an absolute path.
std::optional<std::filesystem::path> UserDirFromText(const std::string& text, const std::string& key,
                                                     const std::filesystem::path& home);

// The desktop folder: XDG_DESKTOP_DIR of user-dirs.dirs, or ~/Desktop when the file names none.
// Empty when that folder does not exist or is the home folder itself (the convention's way of
// saying the user has no desktop folder).
std::filesystem::path DesktopFolder();

// The documents folder: XDG_DOCUMENTS_DIR of user-dirs.dirs, or ~/Documents when the file names
// none; the home folder when that folder does not exist.
std::filesystem::path DocumentsFolder();

}  // namespace os
