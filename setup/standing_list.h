#pragma once
// The install list that an earlier installation left in the folder. A re-install that fails or is
// ended part way, or that no longer writes everything the earlier one wrote (an older library, a
// launcher not chosen this time), would otherwise write a list without those files, and the
// uninstaller would leave them behind.
//
// The file is outside input: anyone who may write the installation folder may have written it. So
// a line is kept only when it names, as the setup itself would, an existing file below the
// installation folder (reached without passing a link below it) or the desktop launcher.
#include <filesystem>
#include <string>
#include <vector>

namespace setup {

// The lines of the list at path, after its marker, that still name a file of the installation in
// folder (absolute, ending with "/"), spelled folder + the names below it, or exactly the launcher
// (empty: none). Nothing when there is no readable list there: a link, no regular file, a text
// larger than any list the setup writes, or no marker on its first line. Lines that are not an
// absolute path in normal form, that name a folder, or that name the list itself are left out; so
// is every line the result already holds. A line is the bytes of a path, UTF-8 or not, as the
// system names the file: a desktop folder whose name is not UTF-8 is listed that way.
std::vector<std::string> StandingListLines(const std::filesystem::path& path, const std::string& folder,
                                           const std::filesystem::path& launcher);

}  // namespace setup
