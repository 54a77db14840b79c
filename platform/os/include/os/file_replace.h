#pragma once
// Writing a whole file so that a reader never sees half of it, and a running program or a file
// held open elsewhere is replaced rather than overwritten in place.
#include <filesystem>
#include <string_view>
#include <system_error>

namespace os {

// Writes the bytes of text to path through a fresh file beside it that is renamed over path on success; mode
// becomes the file's permission bits. False, with ec set and nothing left behind, on failure.
bool WriteFileReplacing(const std::filesystem::path& path, std::string_view text, std::filesystem::perms mode,
                        std::error_code& ec);

// The permission bits a newly created file gets: 0666 less the process's umask. The umask is read
// from /proc rather than through umask(), which would have to change it for a moment under the feet
// of other threads creating files; 022 when /proc does not tell.
std::filesystem::perms NewFileMode();

}  // namespace os
