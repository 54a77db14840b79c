/*
 * Finds files beside the running program. ProgramFolder is the folder of the program's resolved
 * path. FindFileIgnoringCase looks up a name in a folder and falls back to a case-insensitive
 * match when the exact name does not exist.
 */
#include "os/program_folder.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "os/own_program.h"

namespace os {
namespace fs = std::filesystem;

fs::path ProgramFolder() {
  const TOwnProgram own = RunningProgram(nullptr);
  // An unknown program path yields an empty path rather than a guess taken from the start name.
  return own.Known() ? own.Path.parent_path() : fs::path();
}

std::string IncludeTrailingPathDelimiter(const std::string& folder) {
  // One separator is added only when missing, so an empty folder becomes "/".
  if (!folder.empty() && folder.back() == fs::path::preferred_separator) return folder;
  return folder + static_cast<char>(fs::path::preferred_separator);
}

namespace {
bool EqualIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}
}  // namespace

fs::path FindFileIgnoringCase(const fs::path& folder, const std::string& name) {
  fs::path exact = folder / name;
  std::error_code ec;
  // An error from exists counts as not existing, and the folder scan runs instead.
  if (fs::exists(exact, ec)) return exact;
  fs::path found;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string entry = it->path().filename().string();
    // Several names differing only in case: take the first in name order, so the choice is stable.
    if (EqualIgnoringCase(entry, name) && (found.empty() || entry < found.filename().string()))
      found = it->path();
  }
  // With no match the exact path is still returned, so the caller gets a path naming a missing
  // file rather than an empty one.
  return found.empty() ? exact : found;
}

}  // namespace os
