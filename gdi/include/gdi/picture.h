#pragma once
// The picture class's registry: which graphic class reads which file extension and which clipboard
// format. Codec units register their classes when they start and take them out when they shut down.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include "gdi/clipboard.h"
#include "gdi/graphic.h"

using TGraphicFactory = std::function<std::unique_ptr<TGraphic>()>;

struct TFileFormatEntry {
  std::string Extension;    // without the dot, as registered
  std::string Description;
  std::string GraphicClass; // ClassName of the graphics the factory makes
  TGraphicFactory Create;
};

struct TClipboardFormatEntry {
  TClipboardFormat Format = 0;
  std::string GraphicClass;
  TGraphicFactory Create;
};

class TPicture {
public:
  TPicture() = delete;

  // A later registration of the same extension (case-insensitive) or format wins.
  static void RegisterFileFormat(const std::string& extension, const std::string& description,
                                 const std::string& graphicClass, TGraphicFactory create);
  static void RegisterClipboardFormat(TClipboardFormat format, const std::string& graphicClass,
                                      TGraphicFactory create);
  // Takes every file and clipboard entry of the class out.
  static void UnregisterGraphicClass(const std::string& graphicClass);

  // The entry for an extension, with or without its dot, case-insensitive.
  static std::optional<TFileFormatEntry> FindFileFormat(const std::string& extension);
  static std::optional<TClipboardFormatEntry> FindClipboardFormat(TClipboardFormat format);
  static bool SupportsClipboardFormat(TClipboardFormat format) {
    return FindClipboardFormat(format).has_value();
  }
  static std::vector<TFileFormatEntry> FileFormats();
};
