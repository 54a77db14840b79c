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
  std::string normal = absolute.lexically_normal().string();
  while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
  // "//" at the start may mean something else to the system; the folder is plainly under the root.
  while (normal.size() > 1 && normal[0] == '/' && normal[1] == '/') normal.erase(0, 1);
  return fs::path(normal);
}

}  // namespace os
