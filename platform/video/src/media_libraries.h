#pragma once
// The FFmpeg libraries and our support library myutil, loaded from one folder and bound by name.
#include <filesystem>
#include <string>
#include <vector>
#include "myutil.h"

class MediaLibraries {
public:
  MediaLibraries() = default;
  ~MediaLibraries();
  MediaLibraries(const MediaLibraries&) = delete;
  MediaLibraries& operator=(const MediaLibraries&) = delete;

  // Loads every library from folder and binds myutil's functions; false with the reason in error,
  // in which case nothing stays loaded by this object. Once loaded, a further call does nothing.
  bool Load(const std::filesystem::path& folder, std::string& error);
  bool Loaded() const { return loaded_; }

  // myutil's functions; set only while Loaded().
  decltype(&myutil_open) open = nullptr;
  decltype(&myutil_close) close = nullptr;
  decltype(&myutil_query_duration) fileDuration = nullptr;
  decltype(&myutil_query_video) videoInfo = nullptr;
  decltype(&myutil_seek) seek = nullptr;
  decltype(&myutil_decode_next) decodeNext = nullptr;

private:
  void Unload();

  std::vector<void*> handles_;  // dlopen handles in load order; released only after a failed load
  bool loaded_ = false;
};
