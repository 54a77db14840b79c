#pragma once
// Whose a folder is, and the walk along a path that judges it. One rule answers whether someone
// other than this user may change what a folder holds (take an entry out, or put another in its
// place); one walk opens a path part by part, each name looked up in the folder held open before
// it, so that what it ends on is what the path names now, with links followed as the kernel
// follows them or refused anywhere on the way. Both are built on openat and fstatat alone, which
// every kernel has and no system-call filter refuses.
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "os/descriptor.h"

namespace os {

// What a folder is trusted for: holding an installation (the programs, their settings and the
// list), or holding a private folder of the moment (the uninstaller's copy).
//
// For both, the folder must be this user's or root's (its owner may change anything in it), and
// nobody else may write in it, unless the sticky bit keeps each name to its owner and the name in
// question is this user's or root's. They differ in the folder its group may write. An
// installation trusts it when that group is this user's own primary group: under the
// user-private-group layout (umask 002), that group is the user alone, every folder the user makes
// is so, and the files the setup writes are made under the same umask, so the group could change
// the programs themselves anyway. A temporary folder trusts no group: the copy runs as soon as it
// is made, and a folder that only the user should enter needs no group's writing.
enum class TFolderUse { Installation, Temporary };

// The rule's answers.
inline constexpr const char* kFolderOfAnotherUser = "it belongs to another user";
inline constexpr const char* kOthersMayWrite = "other users may write in it";
// Of the name itself: one another user owns, in a folder where others may write, or a link of theirs.
inline constexpr const char* kNameOfAnotherUser = "it belongs to another user, in a folder others may write";
inline constexpr const char* kLinkOfAnotherUser = "it is a link of another user's";

// Why someone other than this user or root may change the entry of the folder (empty when nobody
// may). entry is what the folder holds at the name in question; null for a name this user is to
// make there. A link that another user owns is refused wherever it stands: where it leads is theirs
// to choose.
std::string OthersMayChange(const struct stat& folder, const struct stat* entry, TFolderUse use);

enum class TLinks { Followed, Refused };

// How a walk is taken.
struct TWalkRule {
  // Followed: each link is read and its target walked in its place, 40 at most as the kernel
  // allows, ".." taken from where a link led. Refused: a link anywhere on the way ends the walk.
  TLinks Links = TLinks::Refused;
  // When set, every folder looked in is judged by the rule, with the entry looked up there: a name
  // that someone else may change ends the walk.
  std::optional<TFolderUse> Judge = std::nullopt;
};

enum class TWalkEnd {
  Reached,     // the path names Last, held or in the folder held
  Missing,     // a name on the way, or the last one, is not there (Error: ENOENT, ENAMETOOLONG)
  Refused,     // a link where links are refused (ELOOP), or no folder where one should be (ENOTDIR)
  Changeable,  // the rule refused a folder on the way (Where, Reason)
  Failed,      // something could not be looked at or opened (Error)
};

struct TPathWalk {
  TWalkEnd End = TWalkEnd::Failed;
  int Error = 0;
  // The last folder reached, held open (O_PATH): the one the path names when it names a folder,
  // else the one that holds what it names, or where the walk stopped. What is made or looked up
  // through it lands there, whatever is renamed on the way meanwhile.
  TDescriptor Folder;
  struct stat Last {};          // Reached: what the path names, not followed when it is a link
  std::filesystem::path Path;   // the path of Folder without links; Reached: of what the path names
  std::filesystem::path Where;  // Changeable: the folder someone else may change, or the name
  std::string Reason;           // Changeable: why, in the rule's words
};

// Walks path (absolute, or relative to the folder that fromFd holds, whose path without links is
// fromPath) as rule says. A last name that is a link is Reached as the link when links are refused.
TPathWalk WalkPath(int fromFd, const std::filesystem::path& fromPath, std::string_view path, const TWalkRule& rule);
TPathWalk WalkPath(std::string_view absolute, const TWalkRule& rule);

// The folder at an absolute path, opened for reading without following a link anywhere on the
// way: the folder the path names now without any. An empty descriptor with error set otherwise
// (ELOOP: a link on the way; ENOTDIR: something else where a folder should be).
TDescriptor OpenFolderWithoutLinks(const std::filesystem::path& absolute, int& error);

// Why the folder an installation is to be written to may be changed by someone else, as "<folder>:
// <reason>"; empty when it may not. The absolute path is walked as the kernel would (links
// followed, each folder judged for an installation); the folders it names that are not there yet
// are made by this user in the last one that is, which is judged too, and so is the folder itself
// when it is there.
std::string InstallFolderChangeable(const std::filesystem::path& absolute);

}  // namespace os
