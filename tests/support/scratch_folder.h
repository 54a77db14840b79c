#pragma once
// A scratch folder of one test run's own, made fresh under the build's test folder and removed at
// the end: two runs of the same test side by side never clear each other's files.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace scratch {

class TScratchFolder {
public:
  // <test folder>/<name>-XXXXXX (name may hold folders), mode 0700 as mkdtemp makes it; empty
  // when it cannot be made.
  explicit TScratchFolder(const std::string& name) {
    std::string pattern = (std::filesystem::path(TARNIVO_TEST_TMP) / (name + "-XXXXXX")).string();
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(pattern).parent_path(), ec);
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TScratchFolder() {
    if (path_.empty()) return;
    std::error_code ec;
    // Folders a test closed are opened again so that everything in them can go.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      if (it->is_directory(ec) && !it->is_symlink(ec))
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    }
    std::filesystem::remove_all(path_, ec);
  }
  TScratchFolder(const TScratchFolder&) = delete;
  TScratchFolder& operator=(const TScratchFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }

private:
  std::filesystem::path path_;
};

}  // namespace scratch
