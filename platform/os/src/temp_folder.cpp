#include "os/temp_folder.h"

#include <stdlib.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace os {
namespace fs = std::filesystem;

fs::path SystemTempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::error_code ec;
  if (tmp && tmp[0] == '/' && fs::is_directory(tmp, ec)) return fs::path(tmp);
  return fs::path("/tmp");
}

fs::path MakePrivateTempFolder(const std::string& prefix, std::error_code& ec) {
  return MakePrivateFolderIn(SystemTempFolder(), prefix, ec);
}

fs::path MakePrivateFolderIn(const fs::path& parent, const std::string& prefix, std::error_code& ec) {
  ec.clear();
  std::string pattern = (parent / (prefix + "XXXXXX")).string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data())) {
    ec = std::error_code(errno, std::generic_category());
    return {};
  }
  return fs::path(buffer.data());
}

}  // namespace os
