#pragma once
// The install list "Uninstall.txt" as the uninstaller reads it (and the setup, when it re-installs
// over an earlier installation), and the rule that decides which of its lines name a file of the
// installation. The list is outside input (anyone who can write the
// installation folder can change it), so a line is taken only when it names, without "." or ".."
// and without passing through a link, a file below the installation folder, or the one desktop
// launcher the setup writes.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace os {

inline constexpr const char* kListMarker = "Pellimor Uninstall";
inline constexpr const char* kListName = "Uninstall.txt";
inline constexpr const char* kLauncherName = "Tarnivo.desktop";

// The lines of a list's text: CR LF, a lone LF and a lone CR each end a line; an end of text right
// after a line's end adds no empty line.
std::vector<std::string> SplitListLines(const std::string& text);

// True when there is a first line and it is exactly the marker.
bool HasListMarker(const std::vector<std::string>& lines);

// A list names a few dozen files; anything far larger is not one the setup wrote.
inline constexpr std::size_t kLargestList = std::size_t{1} << 20;

// An install list as read from disk: its bytes and its lines, or why the file was refused.
struct TInstallListText {
  bool Usable = false;
  std::string Text;                // the file's bytes, when it was read
  std::vector<std::string> Lines;  // SplitListLines(Text)
  std::string Refusal;             // empty when Usable; otherwise why, in a few plain words
};

// Reads the list at path the way every reader of it must: only a regular file, not through a link
// at its own name, opened without waiting on a pipe or device put there, of at most kLargestList
// bytes, whose first line is the marker. Nothing else is taken, so a list planted by someone who
// can write the installation folder cannot block, exhaust or redirect the reader.
TInstallListText ReadInstallList(const std::filesystem::path& path);

struct TRemovalScope {
  // The installation folder: the folder of the installation's own list, as an absolute path. The
  // folders above it are the user's own layout and may be reached through links.
  std::filesystem::path InstallFolder;
  // The desktop launcher's full path; empty when there is no desktop folder.
  std::filesystem::path Launcher;
};

struct TListedFile {
  // The folder the walk starts from (the installation folder, or the desktop folder for the
  // launcher) and the names below it, the last one being the file. Nothing below Root is a link
  // the removal may follow.
  std::filesystem::path Root;
  std::vector<std::string> Parts;
};

// True when the text is an absolute path in normal form: it starts with "/", has no empty, "."
// or ".." part, no trailing "/" and no NUL.
bool IsNormalAbsolutePath(const std::string& line);

// The file a list line names when it lies below the installation folder or is the launcher;
// std::nullopt when the line is not a normal absolute path, lies outside, or names the
// installation folder itself. Links below the root are refused by the walk (file_removal.h).
std::optional<TListedFile> CheckListedPath(const TRemovalScope& scope, const std::string& line);

}  // namespace os
