#include "media_libraries.h"

#include <dlfcn.h>
#include <link.h>

#include "libav_names.h"
#include "library_file.h"

namespace {

constexpr int OpenMode = RTLD_NOW | RTLD_LOCAL;

std::string LastDlError(const std::string& fallback) {
  const char* text = dlerror();
  return text ? text : fallback;
}

// Binds one of myutil's functions, which must be myutil's own and not a namesake found among the
// libraries it depends on.
template <typename F>
bool Bind(const LoadedLibrary& util, const char* name, F& function, std::string& error) {
  dlerror();
  void* address = dlsym(util.handle, name);
  if (!address) {
    error = LastDlError(std::string(name) + ": undefined symbol");
    return false;
  }
  link_map* own = nullptr;
  link_map* into = nullptr;
  Dl_info info{};
  if (dlinfo(util.handle, RTLD_DI_LINKMAP, &own) != 0 ||
      !dladdr1(address, &info, reinterpret_cast<void**>(&into), RTLD_DL_LINKMAP) || into != own) {
    error = util.file.string() + ": " + name + " is not its own";
    return false;
  }
  function = reinterpret_cast<F>(address);
  return true;
}

}  // namespace

// Once bound, the libraries stay for the rest of the run, as the probe promises: FFmpeg's codecs pull
// in system libraries that keep process-wide state and are not made to be unloaded mid-run.
MediaLibraries::~MediaLibraries() = default;

// Takes back a load that failed half-way, so that nothing of a broken folder stays in the process.
void MediaLibraries::Unload() {
  for (auto it = handles_.rbegin(); it != handles_.rend(); ++it) dlclose(*it);
  handles_.clear();
  open = nullptr;
  close = nullptr;
  fileDuration = nullptr;
  videoInfo = nullptr;
  seek = nullptr;
  decodeNext = nullptr;
  loaded_ = false;
}

bool MediaLibraries::Load(const std::filesystem::path& folder, std::string& error) {
  if (loaded_) return true;
  // Each library is opened by its full path in the folder, its FFmpeg dependencies first, so that
  // none of them is quietly taken from the system instead.
  // Always a path with a folder in it: a bare file name would send dlopen through the system's
  // library search instead.
  std::error_code ec;
  std::filesystem::path base = std::filesystem::absolute(folder.empty() ? "." : folder, ec);
  if (ec) base = folder.empty() ? std::filesystem::path(".") : folder;

  std::vector<LoadedLibrary> libraries;
  for (const char* name : LibAVLoadOrder) libraries.push_back({name, base / name});
  libraries.push_back({MyUtilFileName, base / MyUtilFileName});
  // Every file is looked at before any is mapped: a cut-off copy would kill the process inside the
  // loader, and a folder that fails here has loaded nothing at all.
  std::vector<std::filesystem::path> files;
  for (const auto& library : libraries) {
    if (!CheckLibraryFile(library.file, error)) return false;
    files.push_back(library.file);
  }
  if (!CheckNoNamesakeLoaded(files, error)) return false;
  const std::vector<std::string> before = LoadedFiles();
  // A load that fails once libraries are mapped is taken back, keeping what it brought in from
  // elsewhere (see KeepLibrariesFromElsewhere).
  const auto takeBack = [&] {
    KeepLibrariesFromElsewhere(before, libraries);
    Unload();
    return false;
  };

  for (auto& library : libraries) {
    dlerror();
    library.handle = dlopen(library.file.c_str(), OpenMode);
    if (!library.handle) {
      error = LastDlError(library.file.string() + ": cannot be loaded");
      return takeBack();
    }
    handles_.push_back(library.handle);
  }
  // The loader finds a library's dependencies by soname: a wrong file under one of the names, or
  // a namesake loaded before, would have it bind to a library from elsewhere without a word.
  if (!CheckSymbolBindings(libraries, error)) return takeBack();
  const LoadedLibrary& util = libraries.back();
  decltype(&myutil_api_version) version = nullptr;
  const bool bound = Bind(util, "myutil_api_version", version, error) &&
                     Bind(util, "myutil_open", open, error) &&
                     Bind(util, "myutil_close", close, error) &&
                     Bind(util, "myutil_query_duration", fileDuration, error) &&
                     Bind(util, "myutil_query_video", videoInfo, error) &&
                     Bind(util, "myutil_seek", seek, error) &&
                     Bind(util, "myutil_decode_next", decodeNext, error);
  if (!bound) return takeBack();
  if (version() != MYUTIL_API_VERSION) {
    error = util.file.string() + ": wrong version";
    return takeBack();
  }
  loaded_ = true;
  return true;
}
