#include "media_libraries.h"

#include <dlfcn.h>

#include "libav_names.h"

namespace {

constexpr int OpenMode = RTLD_NOW | RTLD_LOCAL;

std::string LastDlError(const std::string& fallback) {
  const char* text = dlerror();
  return text ? text : fallback;
}

template <typename F>
bool Bind(void* handle, const char* name, F& function, std::string& error) {
  dlerror();
  void* address = dlsym(handle, name);
  if (!address) {
    error = LastDlError(std::string(name) + ": undefined symbol");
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
  auto load = [&](const char* name) {
    const std::filesystem::path file = base / name;
    dlerror();
    void* handle = dlopen(file.c_str(), OpenMode);
    if (!handle) {
      error = LastDlError(file.string() + ": cannot be loaded");
      return false;
    }
    handles_.push_back(handle);
    return true;
  };
  for (const char* name : LibAVLoadOrder) {
    if (!load(name)) {
      Unload();
      return false;
    }
  }
  if (!load(MyUtilFileName)) {
    Unload();
    return false;
  }
  void* util = handles_.back();
  decltype(&myutil_api_version) version = nullptr;
  const bool bound = Bind(util, "myutil_api_version", version, error) &&
                     Bind(util, "myutil_open", open, error) &&
                     Bind(util, "myutil_close", close, error) &&
                     Bind(util, "myutil_query_duration", fileDuration, error) &&
                     Bind(util, "myutil_query_video", videoInfo, error) &&
                     Bind(util, "myutil_seek", seek, error) &&
                     Bind(util, "myutil_decode_next", decodeNext, error);
  if (!bound) {
    Unload();
    return false;
  }
  if (version() != MYUTIL_API_VERSION) {
    error = (base / MyUtilFileName).string() + ": wrong version";
    Unload();
    return false;
  }
  loaded_ = true;
  return true;
}
