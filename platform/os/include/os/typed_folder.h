#pragma once
// A folder as the user typed it into a field, where no shell reads the text first.
#include <filesystem>
#include <string>

namespace os {

// The folder the text names: a leading "~" alone or before "/" is the home folder ("~user" is not
// expanded: it is a name like any other), a relative path lies in the working folder, and the
// result is absolute and in normal form (no "." or "..", no repeated or trailing "/"). Empty for a
// blank text or when the working folder is gone.
std::filesystem::path TypedFolderPath(const std::string& text);

}  // namespace os
