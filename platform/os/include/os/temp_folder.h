#pragma once
// A temporary folder of the program's own: made fresh with mkdtemp, so only the current user can
// enter it and nobody can have planted files or links in it beforehand.
#include <filesystem>
#include <string>
#include <system_error>

namespace os {

// The folder temporary folders are made in: $TMPDIR when it is an absolute folder, else /tmp.
std::filesystem::path SystemTempFolder();

// Makes <SystemTempFolder()>/<prefix>XXXXXX with mode 0700. An empty path, with ec set, when it
// cannot be made.
std::filesystem::path MakePrivateTempFolder(const std::string& prefix, std::error_code& ec);

// The same in another folder: <parent>/<prefix>XXXXXX with mode 0700.
std::filesystem::path MakePrivateFolderIn(const std::filesystem::path& parent, const std::string& prefix,
                                          std::error_code& ec);

}  // namespace os
