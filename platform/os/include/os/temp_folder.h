#pragma once
// A temporary folder of the program's own: made fresh, as mkdtemp does but relative to a folder
// held open, so only the current user can enter it and nobody can have planted files or links in
// it beforehand.
#include <cstddef>
#include <filesystem>
#include <string>
#include <system_error>

#include "os/descriptor.h"

namespace os {

// The folder temporary folders are made in: $TMPDIR when it is an absolute folder, else /tmp.
std::filesystem::path SystemTempFolder();

// The XXXXXX of a private folder's name: this many signs from the kernel's random source.
inline constexpr std::size_t kPrivateFolderSuffixLength = 6;

// Makes <prefix>XXXXXX, mode 0700, in the folder that parentFd holds, and opens it without
// following a link: no name is looked up anywhere but in that folder, so a folder of the same
// name elsewhere, or one renamed into its place later, is never the one returned. The new
// folder's owner (this user) and mode are checked through the descriptor. An empty descriptor,
// with ec set, when it cannot be made; name is the new folder's name.
TDescriptor MakePrivateFolderAt(int parentFd, const std::string& prefix, std::string& name, std::error_code& ec);

}  // namespace os
