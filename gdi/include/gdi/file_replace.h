#pragma once
// Replacing a file whole: the new content goes into a temporary file beside the target, which is
// renamed over the target only once every byte has been written, flushed, synced and closed. A
// save that fails at any point, its last buffered bytes included, leaves an existing target as it
// was and leaves no temporary file behind; a running program or a file held open elsewhere is
// replaced rather than overwritten in place.
//
// The rules both faces below share:
// - The replacement gets the permission bits the caller names; where it names none, an existing
//   target keeps its own, and a new file gets 0666 less the process's umask (the kernel applies
//   the umask, or a folder's default ACL, as it creates the file: the umask is never read or
//   changed, so other threads creating files are not disturbed).
// - A target that exists but may not be written by this process is refused, as opening it for
//   writing would be, even where the folder would allow the rename.
// - A target that is a folder, or a link that leads to one, is refused ("Is a directory") before
//   anything is made, and the link stays as it was. A link to a file, or one that leads nowhere, is
//   itself replaced by the new file and the file it named stays as it was; where the caller names
//   no bits, the new file takes those of the file the link leads to.
// - A file system that cannot sync a file at all is no failure of the write.
// - The temporary file is hidden and named after the target, shortened where a long name would
//   not leave room for its suffix within a file name's 255 bytes.
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <system_error>

#include "gdi/stream.h"

// Calls write with a stream over the temporary file (it can be read, sought and truncated like a
// file stream), then puts the file in the target's place.
//
// Raises EFCreateError ("Cannot create file "<target>". <reason>") when the temporary file cannot
// be made or the target cannot be replaced, EWriteError ("Cannot write file "<target>". <reason>")
// when a write, the flush, the sync or the close fails, and passes on whatever write raises; in
// every case the temporary file is removed first.
void ReplaceFile(const std::filesystem::path& target, const std::function<void(TStream&)>& write);

// Puts bytes in the target's place, with the permission bits mode (std::nullopt: as above).
// False, with ec set to the reason and the temporary file removed, on failure.
bool ReplaceFile(const std::filesystem::path& target, std::string_view bytes,
                 std::optional<std::filesystem::perms> mode, std::error_code& ec);

// The same for the file name in the folder that folderFd holds open: the temporary file is made,
// and renamed over the name, in that folder, whatever its path leads to meanwhile.
bool ReplaceFileAt(int folderFd, const std::filesystem::path& name, std::string_view bytes,
                   std::optional<std::filesystem::perms> mode, std::error_code& ec);
