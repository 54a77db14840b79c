#include "os/typed_folder.h"

#include <system_error>

#include "os/user_dirs.h"

namespace fs = std::filesystem;

namespace os {

fs::path TypedFolderPath(const std::string& text) {
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) return {};
  // Without the expansion "~" would be a folder of that name in the working folder. The rest is
  // joined as text, so that "~//x" stays under the home folder instead of becoming "/x".
  std::string typed = text;
  if (text == "~" || text.rfind("~/", 0) == 0) typed = HomeFolder().string() + "/" + text.substr(1);
  std::error_code ec;
  const fs::path absolute = fs::absolute(fs::path(typed), ec);
  if (ec) return {};
  // Only the separators are tidied. Read as text, "a/link/../out" would be "a/out", where the
  // system goes to the parent of the link's target; so "." and ".." are left to the system.
  // "//" at the start may mean something else to the system; the folder is plainly under the root.
  std::string folder;
  for (const char c : absolute.string())
    if (c != '/' || folder.empty() || folder.back() != '/') folder += c;
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return fs::path(folder);
}

fs::path ResolvedFolderPath(const std::string& text) {
  const fs::path typed = TypedFolderPath(text);
  if (typed.empty()) return {};
  fs::path resolved = typed.root_path();
  for (const fs::path& part : typed.relative_path()) {
    if (part == ".") continue;
    if (part == "..") {
      // The parent of where the system got to: through every link on the way, if the path so far
      // exists. A name that does not exist yet leads through no link, so there it is text.
      std::error_code ec;
      if (fs::path real = fs::canonical(resolved, ec); !ec) resolved = real;
      resolved = resolved.parent_path();
      continue;
    }
    resolved /= part;
  }
  return resolved;
}

}  // namespace os
