#pragma once
// A folder as the user typed it into a field, where no shell reads the text first.
#include <filesystem>
#include <string>

namespace os {

// The folder the text names: a leading "~" alone or before "/" is the home folder ("~user" is not
// expanded: it is a name like any other), a relative path lies in the working folder, and the
// result is absolute, without repeated or trailing "/". "." and ".." stay as typed, for the system
// to take as it takes them (after a link, ".." is the parent of the folder the link leads to).
// Empty for a blank text or when the working folder is gone.
std::filesystem::path TypedFolderPath(const std::string& text);

// The same folder in normal form, for a list of paths that must hold no "." or "..": each ".." is
// taken as the system takes it, from the folder the path reached so far (through its links), and
// lexically where that part of the path does not exist yet. Links that no ".." follows stay as
// they are spelled. Empty where TypedFolderPath is.
std::filesystem::path ResolvedFolderPath(const std::string& text);

}  // namespace os
