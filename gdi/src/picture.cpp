/*
 * Keeps process-wide lists of picture file formats and clipboard formats, each tying a format to a
 * graphic class name and a factory. Registration appends under one mutex. Lookups scan newest
 * first, so a later registration of the same extension or clipboard format hides an earlier one
 * until its class is unregistered. Found entries and the list come back as copies.
 */
#include "gdi/picture.h"

#include <algorithm>
#include <cctype>
#include <mutex>

namespace {

struct TRegistry {
  std::mutex mutex;
  std::vector<TFileFormatEntry> files;
  std::vector<TClipboardFormatEntry> clipboard;
};

TRegistry& Registry() {
  static TRegistry registry;
  return registry;
}

// Strips one leading dot and lowercases, so ".PNG" and "png" both give the key "png".
std::string Normalised(const std::string& extension) {
  std::string key = extension;
  if (!key.empty() && key.front() == '.') key.erase(key.begin());
  std::transform(key.begin(), key.end(), key.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return key;
}

}  // namespace

void TPicture::RegisterFileFormat(const std::string& extension, const std::string& description,
                                  const std::string& graphicClass, TGraphicFactory create) {
  TRegistry& r = Registry();
  std::lock_guard<std::mutex> guard(r.mutex);
  r.files.push_back(TFileFormatEntry{extension, description, graphicClass, std::move(create)});
}

void TPicture::RegisterClipboardFormat(TClipboardFormat format, const std::string& graphicClass,
                                       TGraphicFactory create) {
  TRegistry& r = Registry();
  std::lock_guard<std::mutex> guard(r.mutex);
  r.clipboard.push_back(TClipboardFormatEntry{format, graphicClass, std::move(create)});
}

void TPicture::UnregisterGraphicClass(const std::string& graphicClass) {
  TRegistry& r = Registry();
  std::lock_guard<std::mutex> guard(r.mutex);
  // Every entry of the class leaves both lists, which uncovers any older entry it was hiding.
  std::erase_if(r.files, [&](const TFileFormatEntry& e) { return e.GraphicClass == graphicClass; });
  std::erase_if(r.clipboard, [&](const TClipboardFormatEntry& e) { return e.GraphicClass == graphicClass; });
}

std::optional<TFileFormatEntry> TPicture::FindFileFormat(const std::string& extension) {
  const std::string key = Normalised(extension);
  TRegistry& r = Registry();
  std::lock_guard<std::mutex> guard(r.mutex);
  // Stored extensions are normalised only here, so they can be registered in any case, with or
  // without a dot.
  for (auto it = r.files.rbegin(); it != r.files.rend(); ++it)
    if (Normalised(it->Extension) == key) return *it;
  return std::nullopt;
}

std::optional<TClipboardFormatEntry> TPicture::FindClipboardFormat(TClipboardFormat format) {
  TRegistry& r = Registry();
  std::lock_guard<std::mutex> guard(r.mutex);
  for (auto it = r.clipboard.rbegin(); it != r.clipboard.rend(); ++it)
    if (it->Format == format) return *it;
  return std::nullopt;
}

std::vector<TFileFormatEntry> TPicture::FileFormats() {
  TRegistry& r = Registry();
  std::lock_guard<std::mutex> guard(r.mutex);
  return r.files;
}
