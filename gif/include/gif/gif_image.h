#pragma once
// A GIF image in memory: the header with the logical screen and global colour table, and the frames
// with their extensions. It is a drawable graphic: it has a size and a palette, is stored in and read
// from streams, files and the clipboard, converts to and from bitmaps, and reports progress and
// warnings.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gdi/bitmap.h"
#include "gdi/canvas.h"
#include "gdi/clipboard.h"
#include "gdi/graphic.h"
#include "gdi/palette.h"
#include "gdi/stream.h"
#include "gdi/threading.h"
#include "gdi/types.h"
#include "gif/gif_cleanup.h"
#include "gif/gif_encoders.h"
#include "gif/gif_frame.h"
#include "gif/gif_header.h"
#include "gif/gif_items.h"
#include "gif/gif_option_set.h"
#include "gif/gif_reduce.h"

class TGIFPainter;

// Bits of DrawFlags (0x0800 to 0x8000 are unused).
enum class TGIFDrawOptions : std::uint16_t {
  DrawNone = 0x0000,
  DrawThreaded = 0x0001,
  DrawTransparent = 0x0002,
  DrawAnimated = 0x0004,
  DrawRepeat = 0x0008,
  DrawRepeatForever = 0x0010,
  DrawCheckCanvas = 0x0020,
  DrawOnTarget = 0x0040,
  DrawWipeAtFirstFrame = 0x0080,
  DrawTiled = 0x0100,
  DrawDithered = 0x0200,
  DrawDitherOnPaletteDisplay = 0x0400,
  DefaultDrawFlags = 0x060F,
};
using enum TGIFDrawOptions;
template <>
inline constexpr bool IsOptionSet<TGIFDrawOptions> = true;

// Unit-wide values. DefaultQuantizeBits is copied into every image when it is constructed.
extern int DefaultQuantizeBits;
// Frames render their bitmap as soon as they are read; also the redraw flag of the loading reports.
inline constexpr bool RenderDuringLoad = false;
// WriteFormData runs CleanUpFrames with all options first.
inline constexpr bool CleanUpBeforeFormWrite = false;
// The clipboard format registered under "GIF Image" (at the codec's start-up).
extern TClipboardFormat GIFClipboardFormat;
// PaletteDisplay is the raster layer's (gdi/palette.h): a Linux desktop is never a palette display.

// The codec's start-up makes the extension registries and registers the image class with the
// picture class (file extension "GIF", clipboard format "GIF Image"); its shut-down takes the class
// out again and frees the registries. Each program's entry calls them, or holds a TGIFCodecScope,
// around its run. Start-ups nest: the unit stands until every start-up has had its shut-down, and
// a shut-down without a start-up does nothing, so either may be called twice. Thread-safe.
void GIFCodecStartUp();
void GIFCodecShutDown();

// Starts the codec for its lifetime.
class TGIFCodecScope {
public:
  TGIFCodecScope() { GIFCodecStartUp(); }
  ~TGIFCodecScope() { GIFCodecShutDown(); }
  TGIFCodecScope(const TGIFCodecScope&) = delete;
  TGIFCodecScope& operator=(const TGIFCodecScope&) = delete;
};

using TGIFWarningEvent =
    std::function<void(TPersistent* sender, std::uint8_t severity, const std::string& message)>;

class TGIFImage : public TGraphic {
public:
  TGIFImage();
  ~TGIFImage() override;
  TGIFImage(const TGIFImage&) = delete;
  TGIFImage& operator=(const TGIFImage&) = delete;

  std::string ClassName() const override { return "TGIFImage"; }

  // --- plain data (defaults of a new image) ------------------------------------------------------
  TGIFDrawOptions DrawFlags = DefaultDrawFlags;
  TColorReduction ReductionMode = ReduceWebSafe;
  int QuantizeBits;  // DefaultQuantizeBits at construction
  TDitherMode DitherKind = DitherNearest;
  TGIFCodecKind CodecKind = CodecLZW;
  TGIFWarningEvent WarningHandler;
  std::uint8_t PainterPriority = 3;  // normal
  int PlaybackSpeed = 100;           // percent
  TColor BackdropColor = clNone;
  // Size limits of this image's frames and screen (gif_frame.h); lower them before loading
  // untrusted data. They stay with the image: copying another image's content does not change them.
  TGIFLimits Limits;
  TNotifyEvent PaintBeginHandler, FramePaintHandler, FramePaintedHandler, LoopRestartHandler,
      PaintFinishHandler;

  // --- frames and header -------------------------------------------------------------------------
  // Stops the painters, drops the screen bitmap, frees every frame, clears the global table and the
  // screen size. BackgroundIndex and PixelAspect stay.
  void ClearImage();
  // A graphic (copied through a new frame; the caller keeps it) or a TGIFSubImage made for this image
  // (appended itself; the image owns it from now on). Any other source: "Object type not supported
  // for operation". Returns the frame's index.
  int AppendFrame(TPersistent* source);
  TGIFImageList& FrameList() { return *frameList_; }
  const TGIFImageList& FrameList() const { return *frameList_; }
  TGIFHeader& FileHeader() { return *fileHeader_; }
  const TGIFHeader& FileHeader() const { return *fileHeader_; }
  TGIFGlobalColorMap& GlobalColorTable() { return fileHeader_->GlobalColorTable(); }
  TColor ScreenBackgroundColor() { return fileHeader_->ScreenBackgroundColor(); }
  // The highest version the frames and the header need; VersionUnknown without frames.
  int FileVersion() const;
  int MaxColorResolution() const;
  int MaxTableBits() const;

  // --- stream and file ---------------------------------------------------------------------------
  void SaveToStream(TStream& stream) override;
  // On a failure the stream is set back to where it was and the failure passes on; the frames read
  // before it stay.
  void LoadFromStream(TStream& stream) override;
  // Through ReplaceFile (gdi/file_replace.h): a save that fails at any point, its last bytes
  // included, raises and leaves an existing file as it was.
  void WriteToFile(const std::filesystem::path& fileName);
  void SaveToFile(const std::filesystem::path& path) override { WriteToFile(path); }
  // CleanUpFrames first when CleanUpBeforeFormWrite, then the GIF. [gif_image_form.cpp]
  void WriteFormData(TStream& stream);

  // --- assignment --------------------------------------------------------------------------------
  void Assign(const TPersistent* source) override { AssignFrom(source); }
  void AssignFrom(const TPersistent* source);
  // A TBitmap takes RenderScreenBitmap. [gif_image_render.cpp]
  void AssignInto(TPersistent* dest);

  // --- the graphic -------------------------------------------------------------------------------
  bool IsEmptyImage() const { return frameList_->ItemCount() == 0; }
  bool Empty() const override { return IsEmptyImage(); }
  bool SameImage(const TGraphic* graphic) const { return graphic == this; }
  int Width() const override { return fileHeader_->LogicalWidth; }
  int Height() const override { return fileHeader_->LogicalHeight; }
  // Refused with "Image width/height too small for contained frames" when a frame reaches beyond the
  // value, and with "Invalid image dimensions" outside 0..Limits.MaxFrameDimension.
  void SetScreenWidth(int value);
  void SetScreenHeight(int value);
  void SetWidth(int value) override { SetScreenWidth(value); }
  void SetHeight(int value) override { SetScreenHeight(value); }
  // The screen bitmap's palette, else the cached one, else a new web-safe (dithering) or global-table
  // palette that is cached, else the first frame's. The image keeps ownership.
  HPALETTE ImagePalette();
  // Takes ownership of the handle (the old one is deleted).
  void SetImagePalette(HPALETTE palette);
  HPALETTE Palette() const override { return const_cast<TGIFImage*>(this)->ImagePalette(); }
  void SetPalette(HPALETTE palette) override { SetImagePalette(palette); }
  bool DitherApplies() const;

  // --- screen bitmap [gif_image_render.cpp] ------------------------------------------------------
  TBitmap* RenderScreenBitmap();
  TBitmap* NewScreenBitmap();
  TBitmap* ScreenBitmap() const { return screenBitmap_.get(); }

  // --- drawing and painters [gif_image_draw.cpp] -------------------------------------------------
  void DrawImage(TCanvas& canvas, const TRect& rect);
  void Draw(TCanvas& canvas, const TRect& rect) override { DrawImage(canvas, rect); }
  void DrawScreenBitmap(TCanvas& canvas, const TRect& rect);
  // Stops ActivePainter (without waiting) and frees the screen bitmap.
  void DropScreenBitmap();
  TGIFPainter* CreatePainter(TGIFPainter** reference, TCanvas* canvas, TGIFDrawOptions flags,
                             const TRect& rect);
  void StopActivePainter();
  void StopAllPainters();
  // Every painter still in PainterList lets go of this image; the destructor's last word to them.
  void DetachPainters();
  TGIFPainter* ActivePainter() const { return activePainter_; }
  void SetActivePainter(TGIFPainter* painter) { activePainter_ = painter; }
  // Every painter that is painting this image (not owned).
  TThreadList<TGIFPainter>& PainterList() { return painterList_; }

  // --- clean-up and merge [gif_cleanup.cpp, gif_colormap_merge.cpp] ------------------------------
  void CleanUpFrames(TFrameCleanup options, TColorReduction reductionMode, TDitherMode ditherKind,
                     int reductionBits);
  void MergeColorTables();

  // --- clipboard [gif_image_clipboard.cpp] -------------------------------------------------------
  // With data under GIFClipboardFormat the GIF is read; with CF_BITMAP the bitmap is taken; without
  // data the clipboard's data of the format. "Unsupported clipboard format" otherwise.
  void LoadFromClipboard(TClipboardFormat format, const std::vector<std::uint8_t>* data, HPALETTE palette);
  // Fills in the bitmap's format, data and palette and puts the GIF on the clipboard as well.
  void SaveToClipboard(TClipboardFormat& format, std::vector<std::uint8_t>& data, HPALETTE& palette);

  // --- reports -----------------------------------------------------------------------------------
  void HandleWarning(TPersistent* sender, std::uint8_t severity, const std::string& message);
  void ProgressReport(TPersistent* sender, TProgressStage stage, int percentDone, bool redrawNow,
                      const TRect& rect, const std::string& message);
  // The change notification of the graphic base, with the given sender.
  void NotifyChanged(TPersistent* sender);

  // --- pixel budget ------------------------------------------------------------------------------
  // Bytes of frame pixel buffers this image holds; frames charge and release it.
  std::int64_t PixelBytesInUse() const { return pixelBytesInUse_; }
  void ChargePixelBytes(std::int64_t delta);

protected:
  void AssignTo(TPersistent* dest) const override { const_cast<TGIFImage*>(this)->AssignInto(dest); }

private:
  bool drawBusy_ = false;
  bool paletteBusy_ = false;
  std::unique_ptr<TGIFImageList> frameList_;  // owned
  std::unique_ptr<TGIFHeader> fileHeader_;    // owned
  TPaletteHandle cachedPalette_;
  TThreadList<TGIFPainter> painterList_;      // the painters are not owned
  std::unique_ptr<TBitmap> screenBitmap_;     // owned
  TGIFPainter* activePainter_ = nullptr;      // not owned; the painter clears it when it ends
  std::int64_t pixelBytesInUse_ = 0;
};
