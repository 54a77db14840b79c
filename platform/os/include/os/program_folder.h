#pragma once
// Where the running program lives, and finding a file in a folder whatever the case of its name.
#include <filesystem>
#include <string>

namespace os {

// The folder of the running program file (os/own_program.h); empty where that file is not known,
// so that nothing is loaded from, read from or written to a folder that merely stands in for it.
std::filesystem::path ProgramFolder();

// The folder as text that always ends in the path separator, so that a file name can be appended.
std::string IncludeTrailingPathDelimiter(const std::string& folder);

// The entry of folder whose name equals name ignoring ASCII case; an exact match wins over others.
// When there is none, folder / name as given.
std::filesystem::path FindFileIgnoringCase(const std::filesystem::path& folder, const std::string& name);

}  // namespace os
