/*
 * Holds a whole GIF image: a frame list and a file header that it owns, plus a cached screen
 * bitmap and palette that changes drop. Loading clears the image and reads the header, frames and
 * trailer in that order, putting the stream back on failure; saving writes the same three parts.
 * Assigning from another image copies the header, drawing settings, handlers and a copy of each
 * frame, while any other source is turned into a single frame. Screen size changes must keep every
 * frame inside the logical screen, and progress, warnings and changes leave through the handlers.
 */
#include "gif/gif_image.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

#include "gdi/exceptions.h"
#include "gdi/file_replace.h"
#include "gif/gif_support.h"
#include "gif_progress_ending.h"

// Both the list and the header must exist before ClearImage runs, because it uses each of them.
TGIFImage::TGIFImage()
    : QuantizeBits(DefaultQuantizeBits),
      frameList_(std::make_unique<TGIFImageList>(this)),
      fileHeader_(std::make_unique<TGIFHeader>(this)) {
  ClearImage();
}

// Failures while stopping painters or clearing are swallowed, so destruction always goes on to
// release the members.
TGIFImage::~TGIFImage() {
  try {
    StopAllPainters();
  } catch (...) {
  }
  try {
    DetachPainters();
    ClearImage();
  } catch (...) {
  }
  // The header's table drops this image's palette as it goes, so the image must still stand.
  frameList_.reset();
  fileHeader_.reset();
  screenBitmap_.reset();
  cachedPalette_.reset();
}

// Painters are stopped first so that none draws from frames as they are freed. With the frames
// gone, repacking the flags takes the table size from the emptied global table alone.
void TGIFImage::ClearImage() {
  StopAllPainters();
  DropScreenBitmap();
  frameList_->FreeAllItems();
  fileHeader_->GlobalColorTable().ClearTable();
  fileHeader_->LogicalWidth = 0;
  fileHeader_->LogicalHeight = 0;
  fileHeader_->PackScreenFlags();
  SetImagePalette(0);
}

// ---------------------------------------------------------------------------------------------------
// Frames

int TGIFImage::AppendFrame(TPersistent* source) {
  // A graphic is wrapped in a new frame of this image, a frame is appended as given, and anything
  // else raises. The new frame is released from its holder only after AppendItem returns, so a
  // failing append still frees it.
  TGIFSubImage* frame = nullptr;
  std::unique_ptr<TGIFSubImage> made;
  if (auto* graphic = dynamic_cast<TGraphic*>(source)) {
    made = std::make_unique<TGIFSubImage>(this);
    made->AssignFrom(graphic);
    frame = made.get();
  } else if (auto* given = dynamic_cast<TGIFSubImage*>(source)) {
    frame = given;
  } else {
    RaiseGIFError(gifmsg::UnsupportedClass);
  }
  const int index = frameList_->AppendItem(frame);
  made.release();  // the list owns it now
  DropScreenBitmap();
  NotifyChanged(this);
  return index;
}

// An image without frames has no version, which makes the header refuse to save. The loop stops
// early once 89a is reached.
int TGIFImage::FileVersion() const {
  const int count = frameList_->ItemCount();
  if (count == 0) return VersionUnknown;
  // The header's own needs count too, so that no file says 87a while using 89a fields.
  int version = fileHeader_->RequiredVersion();
  for (int i = 0; i < count && version < Version89a; ++i)
    version = std::max(version, frameList_->FrameAt(i)->RequiredVersion());
  return version;
}

// Takes the largest resolution among the header and every frame, which PackScreenFlags writes into
// the flags byte.
int TGIFImage::MaxColorResolution() const {
  int result = fileHeader_->GlobalColorResolution();
  for (int i = 0; i < frameList_->ItemCount(); ++i)
    result = std::max(result, frameList_->FrameAt(i)->LocalTableBits() - 1);
  return result;
}

int TGIFImage::MaxTableBits() const {
  int result = fileHeader_->GlobalTableBits();
  for (int i = 0; i < frameList_->ItemCount(); ++i)
    result = std::max(result, frameList_->FrameAt(i)->LocalTableBits());
  return result;
}

// ---------------------------------------------------------------------------------------------------
// Stream and file

void TGIFImage::SaveToStream(TStream& stream) {
  ProgressReport(this, TProgressStage::psStarting, 0, false, TRect{}, gifmsg::ProgressSaving);
  TProgressEnding ending([this](int percent) {
    ProgressReport(this, TProgressStage::psEnding, percent, true, TRect{}, gifmsg::ProgressSaving);
  });
  fileHeader_->SaveToStream(stream);
  frameList_->SaveToStream(stream);
  TGIFTrailer(this).SaveToStream(stream);
  ending.Finish();
}

void TGIFImage::LoadFromStream(TStream& stream) {
  ProgressReport(this, TProgressStage::psStarting, 0, false, TRect{}, gifmsg::ProgressLoading);
  TProgressEnding ending([this](int percent) {
    ProgressReport(this, TProgressStage::psEnding, percent, true, TRect{}, gifmsg::ProgressLoading);
  });
  ClearImage();
  // The position is taken after clearing. On any failure the stream returns here before the error
  // is rethrown.
  const std::int64_t start = stream.Position();
  try {
    fileHeader_->LoadFromStream(stream);
    frameList_->LoadFromStream(stream, this);
    TGIFTrailer(this).LoadFromStream(stream);
  } catch (...) {
    // The stream is back where the image began before the failure's ending is reported.
    stream.SetPosition(start);
    throw;
  }
  ending.Finish();
}

void TGIFImage::WriteToFile(const std::filesystem::path& fileName) {
  ReplaceFile(fileName, [this](TStream& stream) { SaveToStream(stream); });
}

// ---------------------------------------------------------------------------------------------------
// Assignment

void TGIFImage::AssignFrom(const TPersistent* source) {
  if (source == this) return;
  if (!source) {
    ClearImage();
    return;
  }
  if (const auto* other = dynamic_cast<const TGIFImage*>(source)) {
    ClearImage();
    OnProgress = other->OnProgress;
    WarningHandler = other->WarningHandler;
    // The other image's progress and warning handlers serve only while copying, and they are set
    // to null afterwards whether or not the copy throws.
    try {
      ProgressReport(this, TProgressStage::psStarting, 0, false, TRect{}, gifmsg::ProgressCopying);
      TProgressEnding ending([this](int percent) {
        ProgressReport(this, TProgressStage::psEnding, percent, false, TRect{}, gifmsg::ProgressCopying);
      });
      fileHeader_->AssignFrom(&other->FileHeader());
      PainterPriority = other->PainterPriority;
      BackdropColor = other->BackdropColor;
      DrawFlags = other->DrawFlags;
      ReductionMode = other->ReductionMode;
      DitherKind = other->DitherKind;
      PaintBeginHandler = other->PaintBeginHandler;
      FramePaintHandler = other->FramePaintHandler;
      FramePaintedHandler = other->FramePaintedHandler;
      LoopRestartHandler = other->LoopRestartHandler;
      PaintFinishHandler = other->PaintFinishHandler;
      const int count = other->FrameList().ItemCount();
      for (int i = 0; i < count; ++i) {
        auto frame = std::make_unique<TGIFSubImage>(this);
        frame->AssignFrom(other->FrameList().FrameAt(i));
        AppendFrame(frame.get());
        frame.release();
        // The percentage after each frame is rounded half to even, so three frames report 33, 67
        // and 100.
        ProgressReport(this, TProgressStage::psRunning, static_cast<int>(RoundHalfEven((i + 1) * 100.0 / count)),
                       false, TRect{}, gifmsg::ProgressCopying);
      }
      ending.Finish();
    } catch (...) {
      OnProgress = nullptr;
      WarningHandler = nullptr;
      throw;
    }
    OnProgress = nullptr;
    WarningHandler = nullptr;
    return;
  }

  // Any other source becomes one frame. When the frame raises EConvertError, the image is cleared
  // and the base assignment gets a try instead; other errors clear the image and rethrow.
  ClearImage();
  auto frame = std::make_unique<TGIFSubImage>(this);
  try {
    frame->AssignFrom(source);
  } catch (const EConvertError&) {
    frame.reset();
    ClearImage();
    // The source may know how to put itself into a GIF image.
    TGraphic::Assign(source);
    return;
  } catch (...) {
    frame.reset();
    ClearImage();
    throw;
  }
  AppendFrame(frame.get());
  frame.release();
}

// ---------------------------------------------------------------------------------------------------
// The graphic

void TGIFImage::SetScreenWidth(int value) {
  // Every frame's right edge must fit, so a frame at left 10 that is 100 wide refuses any width
  // below 110. An unchanged width neither drops the screen bitmap nor notifies.
  if (value < 0 || value > Limits.MaxFrameDimension) RaiseGIFError(gifmsg::InvalidImageDimensions);
  for (int i = 0; i < frameList_->ItemCount(); ++i) {
    const TGIFSubImage* frame = frameList_->FrameAt(i);
    if (frame->FrameLeft() + frame->FrameWidth() > value) RaiseGIFError(gifmsg::WidthTooSmall);
  }
  if (value == fileHeader_->LogicalWidth) return;
  fileHeader_->LogicalWidth = static_cast<std::uint16_t>(value);
  DropScreenBitmap();
  NotifyChanged(this);
}

void TGIFImage::SetScreenHeight(int value) {
  if (value < 0 || value > Limits.MaxFrameDimension) RaiseGIFError(gifmsg::InvalidImageDimensions);
  for (int i = 0; i < frameList_->ItemCount(); ++i) {
    const TGIFSubImage* frame = frameList_->FrameAt(i);
    if (frame->FrameTop() + frame->FrameHeight() > value) RaiseGIFError(gifmsg::HeightTooSmall);
  }
  if (value == fileHeader_->LogicalHeight) return;
  fileHeader_->LogicalHeight = static_cast<std::uint16_t>(value);
  DropScreenBitmap();
  NotifyChanged(this);
}

HPALETTE TGIFImage::ImagePalette() {
  // The flag refuses a nested call, and the Release guard clears it on every return or throw.
  if (paletteBusy_) RaiseGIFError(gifmsg::NoColorTable);
  paletteBusy_ = true;
  struct Release {
    bool& flag;
    ~Release() { flag = false; }
  } release{paletteBusy_};

  // Palette sources in order: the screen bitmap's palette, the cache, the web-safe palette when
  // dithering, a palette built from the global table, and then the first frame's palette, which is
  // not cached here.
  if (screenBitmap_) {
    if (const HPALETTE p = screenBitmap_->Palette()) return p;
  }
  if (cachedPalette_) return cachedPalette_.get();
  if (DitherApplies()) {
    cachedPalette_.reset(WebSafePalette());
    return cachedPalette_.get();
  }
  if (GlobalColorTable().ColorCount() > 0) {
    cachedPalette_.reset(GlobalColorTable().CreatePaletteHandle());
    return cachedPalette_.get();
  }
  if (frameList_->ItemCount() > 0) return frameList_->FrameAt(0)->GetFramePalette();
  return 0;
}

void TGIFImage::SetImagePalette(HPALETTE palette) {
  // The image takes the handle into its cache. The screen bitmap is dropped and a change reported
  // only when the bitmap carries another palette.
  if (palette == cachedPalette_.get()) return;
  cachedPalette_.reset(palette);
  if (screenBitmap_ && screenBitmap_->Palette() != palette) {
    DropScreenBitmap();
    SetPaletteModified(true);
    NotifyChanged(this);
  }
}

bool TGIFImage::DitherApplies() const {
  // Dithering must be asked for, and when DrawDitherOnPaletteDisplay is also set it applies only
  // on a palette display.
  return HasAny(DrawFlags, DrawDithered) && (!HasAny(DrawFlags, DrawDitherOnPaletteDisplay) || PaletteDisplay);
}

// ---------------------------------------------------------------------------------------------------
// Reports

void TGIFImage::HandleWarning(TPersistent* sender, std::uint8_t severity, const std::string& message) {
  if (WarningHandler) WarningHandler(sender, severity, message);
}

void TGIFImage::ProgressReport(TPersistent* sender, TProgressStage stage, int percentDone, bool redrawNow,
                               const TRect& rect, const std::string& message) {
  Progress(sender, stage, percentDone, redrawNow, rect, message);
}

void TGIFImage::NotifyChanged(TPersistent* sender) {
  // The image is marked modified before OnChange runs, so the handler already sees it as modified.
  SetModified(true);
  if (OnChange) OnChange(sender);
}

void TGIFImage::ChargePixelBytes(std::int64_t delta) {
  // The total is clamped at zero: with 100 bytes charged, a delta of -150 leaves 0.
  pixelBytesInUse_ = std::max<std::int64_t>(0, pixelBytesInUse_ + delta);
}
