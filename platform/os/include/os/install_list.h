#pragma once
// The install list "Uninstall.txt": its text as the setup writes it, the list as the uninstaller
// reads it (and the setup, when it re-installs over an earlier installation), the rule that
// decides which of its lines name a file of the installation, and the walk to such a file. The
// list is outside input (anyone who can write the installation folder can change it), so a line is
// taken only when it names, without "." or ".." and without passing through a link, a file below
// the installation folder, or the one desktop launcher the setup writes. The setup writes its own
// files through the same walk, so that a link planted below the installation folder cannot send
// its writes elsewhere either.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "os/descriptor.h"

namespace os {

inline constexpr const char* kListMarker = "Pellimor Uninstall";
inline constexpr const char* kListName = "Uninstall.txt";
inline constexpr const char* kLauncherName = "Tarnivo.desktop";

// The lines of a list's text: CR LF, a lone LF and a lone CR each end a line; an end of text right
// after a line's end adds no empty line.
std::vector<std::string> SplitListLines(const std::string& text);

// True when there is a first line and it is exactly the marker.
bool HasListMarker(const std::vector<std::string>& lines);

// The text of a list of these lines, the marker first as the setup builds it: every line, the last
// one too, ends with CR LF, which SplitListLines takes apart again. The lines are bytes as they
// stand: a path that is not UTF-8 is written as the system names it. A line that holds a CR or LF
// itself has no text (std::nullopt): it would come back as two lines, the second a path that was
// never written, and leaving it out would leave its file unlisted for good. Either way the
// uninstaller would not remove it, so no such list is written at all.
std::optional<std::string> InstallListText(const std::vector<std::string>& lines);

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
// The same for the list of that name in the folder that folderFd holds open.
TInstallListText ReadInstallListAt(int folderFd, const std::string& name);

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
// installation folder itself. Links below the root are refused by the walk (WalkToListedFile).
std::optional<TListedFile> CheckListedPath(const TRemovalScope& scope, const std::string& line);

// What the walk found at a listed file's name.
enum class TListedState {
  File,      // something that is not a folder; a link at the name is a file of its own
  Folder,    // a folder
  Missing,   // nothing by that name in its folder, or a name longer than the system allows
  NoFolder,  // a folder on the way is not there
  Refused,   // a link, or something that is not a folder, where a folder should be
  Failed,    // the root, a folder on the way or the name could not be opened or looked at
};

// The folder that holds a listed file, as the walk reached it, held open.
class TListedFolder {
public:
  TListedState State = TListedState::Failed;

  // The open folder that holds the file; -1 when the walk did not reach it. What is made or
  // replaced through it (openat, renameat) lands in that folder and nowhere else, whatever is
  // renamed or linked on the way meanwhile.
  int Fd() const { return fd_.Get(); }

private:
  friend TListedFolder WalkToListedFile(const TListedFile& file);
  TDescriptor fd_;  // owned
};

// The one walk to a listed file: Root is opened as it is named (links above the installation
// folder are the user's own), every folder below it with O_NOFOLLOW from the one before, and the
// name is looked at without following a link.
TListedFolder WalkToListedFile(const TListedFile& file);

}  // namespace os
