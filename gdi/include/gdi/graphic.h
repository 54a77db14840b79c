#pragma once
// The base of every drawable picture: bitmaps, GIF images and whatever a picture holds.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include "gdi/palette.h"
#include "gdi/stream.h"
#include "gdi/types.h"

class TBitmap;
class TCanvas;

class TPersistent {
public:
  virtual ~TPersistent() = default;
  // Copies source into this object. The default asks the source to AssignTo this object, and raises
  // EConvertError ("Cannot assign a X to a Y") when neither side knows the other.
  virtual void Assign(const TPersistent* source);
  virtual std::string ClassName() const { return "TPersistent"; }

protected:
  virtual void AssignTo(TPersistent* dest) const;
  [[noreturn]] void AssignError(const TPersistent* source) const;
};

enum class TProgressStage { psStarting, psRunning, psEnding };
using TProgressEvent = std::function<void(TPersistent* sender, TProgressStage stage, int percentDone,
                                          bool redrawNow, const TRect& r, const std::string& msg)>;
using TNotifyEvent = std::function<void(TPersistent* sender)>;

class TGraphic : public TPersistent {
public:
  std::string ClassName() const override { return "TGraphic"; }
  virtual bool Empty() const = 0;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual void SetWidth(int value) = 0;
  virtual void SetHeight(int value) = 0;
  virtual HPALETTE Palette() const { return 0; }
  virtual void SetPalette(HPALETTE) {}
  virtual bool Transparent() const { return transparent_; }
  virtual void SetTransparent(bool value) { transparent_ = value; }
  virtual void LoadFromStream(TStream& stream) = 0;
  virtual void SaveToStream(TStream& stream) = 0;
  virtual void LoadFromFile(const std::filesystem::path& path);
  virtual void SaveToFile(const std::filesystem::path& path);
  // Draws the graphic stretched into rect of the canvas.
  virtual void Draw(TCanvas& canvas, const TRect& rect) = 0;
  // The graphic's own monochrome mask at its size, set where it is transparent, as icons carry one;
  // none for graphics without (the graphic keeps it).
  virtual const TBitmap* MonochromeMask() const { return nullptr; }

  bool PaletteModified() const { return paletteModified_; }
  void SetPaletteModified(bool value) { paletteModified_ = value; }
  bool Modified() const { return modified_; }
  void SetModified(bool value) { modified_ = value; }

  TNotifyEvent OnChange;
  TProgressEvent OnProgress;

protected:
  // Raises the change notification and marks the graphic modified.
  virtual void Changed();
  void Progress(TPersistent* sender, TProgressStage stage, int percentDone, bool redrawNow,
                const TRect& r, const std::string& msg);

private:
  bool transparent_ = false;
  bool paletteModified_ = false;
  bool modified_ = false;
};
