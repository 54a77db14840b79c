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

}  // namespace os
