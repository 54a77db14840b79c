// libFuzzer target: any bytes as an install list, run through the list's path rule and the walk
// to each accepted file's folder (both programs' own). A line that begins with "@" has the fixture's root put in
// its place, so that the fuzzer reaches the planted links. The finding this looks for: a line
// accepted outside the installation folder (the one launcher apart), or a walk that passes through
// a link or ends outside. Nothing is removed, so the fixture stays as it was made.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "os/install_list.h"

namespace fs = std::filesystem;
using namespace os;

namespace {

void Touch(const fs::path& path) { std::ofstream(path) << "x"; }

// root/Tarnivo is the installation folder, with links to the outside planted in it; root/via is a
// link to root, the user's own way there. Made once per process, taken away when it ends.
struct Fixture {
  Fixture() {
    std::string pattern = (fs::temp_directory_path() / "fuzz_install_list.XXXXXX").string();
    if (!mkdtemp(pattern.data())) __builtin_trap();
    Root = fs::canonical(pattern);
    const fs::path in = Root / "Tarnivo";
    fs::create_directories(in / "LibAV" / "deep");
    fs::create_directories(Root / "outside");
    fs::create_directories(Root / "Desktop");
    Touch(in / "Tarnivo");
    Touch(in / "LibAV" / "libmyutil.so");
    Touch(Root / "outside" / "precious");
    fs::create_directory_symlink(Root / "outside", in / "LibAV" / "escape");
    fs::create_directory_symlink(Root / "outside", in / "out");
    fs::create_directory_symlink(".", in / "self");
    fs::create_directory_symlink("..", in / "up");
    fs::create_symlink(Root / "outside" / "precious", in / "link");
    fs::create_directory_symlink(Root, Root / "via");
    fs::create_directory_symlink(in, Root / "outside" / "back");
    Scope.InstallFolder = in;
    Scope.Launcher = Root / "Desktop" / kLauncherName;
  }
  // remove_all takes the planted links away without following them.
  ~Fixture() {
    std::error_code ec;
    fs::remove_all(Root, ec);
  }
  Fixture(const Fixture&) = delete;
  Fixture& operator=(const Fixture&) = delete;

  fs::path Root;
  TRemovalScope Scope;
};

const Fixture& TheFixture() {
  static const Fixture fixture;
  return fixture;
}

[[noreturn]] void Finding(const char* what, const std::string& line) {
  std::fprintf(stderr, "fuzz_install_list: %s: %s\n", what, line.c_str());
  __builtin_trap();
}

bool Inside(const std::string& path, const std::string& folder) {
  return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                            path[folder.size()] == '/');
}

int gAccepted = 0;

}  // namespace

// How many lines the last input had accepted; the seed test looks at it.
int FuzzInstallListAccepted() { return gAccepted; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Fixture& f = TheFixture();
  const std::string in = f.Scope.InstallFolder.string();
  gAccepted = 0;
  std::vector<std::string> lines = SplitListLines(std::string(reinterpret_cast<const char*>(data), size));
  (void)HasListMarker(lines);
  for (std::string line : lines) {
    if (!line.empty() && line[0] == '@') line = f.Root.string() + line.substr(1);
    std::optional<TListedFile> file = CheckListedPath(f.Scope, line);
    if (!file) continue;
    ++gAccepted;
    if (!IsNormalAbsolutePath(line)) Finding("accepted a path that is not normal", line);
    if (file->Parts.empty()) Finding("accepted a folder itself", line);
    for (const std::string& part : file->Parts)
      if (part.empty() || part == "." || part == ".." || part.find('/') != std::string::npos)
        Finding("accepted a part that leaves its folder", line);
    if (file->Root != f.Scope.InstallFolder) {
      if (line != f.Scope.Launcher.string() || file->Root != f.Scope.Launcher.parent_path() || file->Parts.size() != 1)
        Finding("accepted a path outside the installation folder", line);
      continue;
    }
    const TListedFolder folder = WalkToListedFile(*file);
    if (folder.Fd() < 0) continue;
    // Where the walk ended, as the kernel sees it, and every folder on the way, looked at again.
    std::error_code ec;
    fs::path reached = fs::read_symlink("/proc/self/fd/" + std::to_string(folder.Fd()), ec);
    if (ec || !Inside(reached.string(), in)) Finding("the walk ended outside the installation folder", line);
    struct stat named {};
    const bool there = lstat((reached / file->Parts.back()).c_str(), &named) == 0;
    const TListedState expected = !there ? TListedState::Missing
                                  : S_ISDIR(named.st_mode) ? TListedState::Folder
                                                           : TListedState::File;
    if (folder.State != expected) Finding("the walk misread what is at the name", line);
    fs::path below = f.Scope.InstallFolder;
    for (std::size_t k = 0; k + 1 < file->Parts.size(); ++k) {
      below /= file->Parts[k];
      struct stat st {};
      if (lstat(below.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) Finding("the walk passed through a link", line);
    }
  }
  return 0;
}
