#pragma once
// One frame of a GIF image: a rectangle on the logical screen, one colour index per pixel, its
// local colour table and the extensions that stand in front of it in the file. The frame writes and
// reads its own block (extensions, image descriptor, local table, image data) and keeps a cached
// rendering, transparency mask and palette for drawing.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gdi/bitmap.h"
#include "gdi/canvas.h"
#include "gdi/graphic.h"
#include "gdi/palette.h"
#include "gdi/stream.h"
#include "gdi/types.h"
#include "gif/gif_colormap.h"
#include "gif/gif_items.h"

class TGIFExtensionList;
class TGIFGraphicControlExtension;

// Limits for frames, checked where sizes come in (the screen and descriptor read from a file, the
// bounds setters, every pixel buffer). A GIF size field holds 16 bits; one frame's pixel buffer and
// the pixel buffers of one image together are bounded so that a small hostile file cannot ask for
// gigabytes. Every image carries its own copy (TGIFImage::Limits, these values unless changed): a
// caller that reads untrusted files lowers them there, before loading, so that a hostile size is
// refused before anything is allocated for it.
struct TGIFLimits {
  int MaxFrameDimension = 65535;                            // screen and frame edges, in pixels
  std::int64_t MaxFramePixels = std::int64_t(1) << 28;      // 256 Mi pixels per frame
  std::int64_t MaxImagePixelBytes = std::int64_t(1) << 30;  // 1 GiB of frame pixels per image
};
inline constexpr TGIFLimits DefaultGIFLimits{};

// Bits of DescriptorFlags.
inline constexpr std::uint8_t FrameHasLocalTable = 0x80;
inline constexpr std::uint8_t FrameInterlaced = 0x40;
inline constexpr std::uint8_t FrameLocalTableSorted = 0x20;
inline constexpr std::uint8_t FrameTableSizeMask = 0x07;
inline constexpr std::uint8_t ImageSeparator = 0x2C;

// The image descriptor exactly as written (all 16-bit values little-endian in the file).
struct TGIFImageDescriptor {
  std::uint8_t Separator = ImageSeparator;
  std::uint16_t FrameLeft = 0;
  std::uint16_t FrameTop = 0;
  std::uint16_t FrameWidth = 0;
  std::uint16_t FrameHeight = 0;
  std::uint8_t DescriptorFlags = 0;
};

class TGIFSubImage : public TGIFItem {
public:
  explicit TGIFSubImage(TGIFImage* ownerImage);
  // Leaves the image's frame list first, then ClearFrame, then frees extensions, table and palette.
  ~TGIFSubImage() override;
  std::string ClassName() const override { return "TGIFSubImage"; }

  // --- state and content -------------------------------------------------------------------------
  // The owner image's limits; the defaults for a frame without an image.
  const TGIFLimits& Limits() const;
  void ClearFrame();
  bool IsEmpty() const;
  // 1 FrameLeft, 2 FrameTop, 3 FrameWidth, 4 FrameHeight; any other index reads 0 / does nothing.
  int FrameBound(int index) const;
  void SetFrameBound(int index, int value);
  // Stores the bounds; a new size drops rendering, mask and pixels (a new zeroed buffer); grows the
  // logical screen to hold the frame (with warnings when it had a size). A value outside
  // 0..MaxFrameDimension, or a right or bottom edge beyond it, fails with "Invalid image dimensions"
  // and changes nothing; more pixels than MaxFramePixels with "Image data exceeds the size limit".
  void SetFrameBounds(int left, int top, int width, int height);
  int FrameLeft() const { return descriptor_.FrameLeft; }
  int FrameTop() const { return descriptor_.FrameTop; }
  int FrameWidth() const { return descriptor_.FrameWidth; }
  int FrameHeight() const { return descriptor_.FrameHeight; }
  void SetFrameLeft(int value) { SetFrameBound(1, value); }
  void SetFrameTop(int value) { SetFrameBound(2, value); }
  void SetFrameWidth(int value) { SetFrameBound(3, value); }
  void SetFrameHeight(int value) { SetFrameBound(4, value); }
  TRect FrameRect() const;
  // The descriptor as held. Writing its position or size directly skips the buffer and screen
  // bookkeeping of SetFrameBounds; only code that keeps PixelData in step itself does that (the
  // crop, the copy from another frame).
  TGIFImageDescriptor& Descriptor() { return descriptor_; }
  const TGIFImageDescriptor& Descriptor() const { return descriptor_; }
  std::uint8_t DescriptorFlags() const { return descriptor_.DescriptorFlags; }
  bool IsInterlaced() const { return (descriptor_.DescriptorFlags & FrameInterlaced) != 0; }
  void SetInterlaced(bool value);

  // A new zero-filled buffer of FrameWidth x FrameHeight bytes (none for a zero size).
  void AllocatePixels();
  void FreePixels();
  // AllocatePixels when there is no buffer; "Image is empty" when the size is 0.
  void RequirePixels();
  // Takes the buffer as the frame's pixels; its size must be FrameWidth x FrameHeight (the crop and
  // the merge build a buffer and hand it over).
  void TakePixelBuffer(std::vector<std::uint8_t> buffer);
  std::uint8_t* PixelData() { return pixelData_.empty() ? nullptr : pixelData_.data(); }
  const std::uint8_t* PixelData() const { return pixelData_.empty() ? nullptr : pixelData_.data(); }
  std::int64_t PixelDataSize() const { return static_cast<std::int64_t>(pixelData_.size()); }
  // "Invalid pixel coordinates" outside the frame.
  std::uint8_t* ScanlineAt(int y);
  std::uint8_t PixelAt(int x, int y);

  // The local table when it has colours, else the global one when it has colours, else the (empty)
  // local table.
  TGIFColorMap& ActiveColorTable();
  TGIFLocalColorMap& LocalColorTable() { return *localColorTable_; }
  const TGIFLocalColorMap& LocalColorTable() const { return *localColorTable_; }
  int LocalTableBits() const;
  int LocalTableSizeField() const;

  TGIFExtensionList& FrameExtensions() { return *frameExtensions_; }
  const TGIFExtensionList& FrameExtensions() const { return *frameExtensions_; }
  // The frame's graphic control extension (owned by FrameExtensions), or none.
  TGIFGraphicControlExtension* ControlExtension() const { return controlExtension_; }
  void SetControlExtension(TGIFGraphicControlExtension* extension) { controlExtension_ = extension; }
  // Transparency is on only while the frame has a control extension to name the index.
  bool HasTransparency() const { return hasTransparency_ && controlExtension_ != nullptr; }
  void SetHasTransparency(bool value) { hasTransparency_ = value; }
  // The control extension's transparent index when HasTransparency, else 0.
  std::uint8_t TransparentIndexOrZero() const;

  // 89a with a sorted local table or any extension, else 87a.
  int RequiredVersion() const override;

  // --- palette -----------------------------------------------------------------------------------
  // The rendering's palette, else the cached one, else a new web-safe (dithering) or local-table
  // palette that is cached, else the image's palette (not cached). The frame keeps ownership.
  HPALETTE GetFramePalette();
  // Takes ownership of the handle; deletes the old one; a rendering on another palette is dropped.
  void SetFramePalette(HPALETTE palette);

  // --- rendering cache ---------------------------------------------------------------------------
  bool HasRenderedBitmap() const { return renderedBitmap_ != nullptr; }
  void SetHasRenderedBitmap(bool value);
  TBitmap* RenderedBitmap() const { return renderedBitmap_.get(); }
  // Frees the old rendering and makes a new empty one, which the frame owns.
  TBitmap* NewRenderedBitmap();
  void FreeRenderedBitmap();
  // A 1-bit bitmap of FrameWidth x FrameHeight, set where a pixel is transparent; none when no pixel
  // is. Built together with the rendering.
  const TBitmap* TransparencyMask() const { return transparencyMask_.get(); }
  void FreeTransparencyMask();
  bool MaskPending() const { return maskPending_; }
  // Renders first when a mask is pending and the frame has transparency.
  bool HasTransparencyMask();

  // --- stream ------------------------------------------------------------------------------------
  // Extensions, then (unless empty) descriptor, local table and image data.
  void SaveToStream(TStream& stream) override;
  void LoadFromStream(TStream& stream) override;
  // Sets the table bits of DescriptorFlags from the local table; keeps bits 6, 4 and 3.
  void PrepareDescriptor();
  // The image data through the encoder the image's CodecKind selects.
  void EncodeFrameData(TStream& stream);
  // Allocates the pixels, fills them with the transparent index (or 0) and decodes the image data.
  void DecodeFrameData(TStream& stream);

  // --- assignment ------------------------------------------------------------------------------
  // From a frame (a copy of descriptor, pixels, table, extensions and rendering), a bitmap, another
  // graphic or a picture; none empties the frame. [gif_frame_import.cpp]
  void AssignFrom(const TPersistent* source) override;
  // A TBitmap target takes a copy of RenderBitmap. [gif_frame_render.cpp]
  void AssignInto(TPersistent* dest) override;

  // --- import from graphics [gif_frame_import.cpp] ------------------------------------------------
  void CopyFromFrame(const TGIFSubImage& source);
  void ImportBitmap(const TBitmap& source);
  void ImportGraphic(TGraphic& source);
  void ImportIndexed8();
  void ImportIndexed4();
  void ImportIndexed1();
  void ImportTrueColor();
  // Pixels under the mask's set pixels become a new transparent (black) colour.
  void ApplyMaskBitmap(TBitmap& mask);
  // ApplyMaskBitmap on a mask that stays its owner's; nothing for none.
  void ApplyMaskHandle(const TBitmap* mask);
  void ApplyIconMask(TGraphic& icon);
  void ApplyMetafileMask(TGraphic& metafile);
  static void DrawGraphicToBitmap(TBitmap& bitmap, TGraphic& graphic);
  static void DrawMetafileOnColor(TBitmap& bitmap, TColor color, TGraphic& metafile);

  // --- rendering and drawing [gif_frame_render.cpp] ----------------------------------------------
  // The cached rendering, made first when absent; none for an empty frame or a cancelled rendering.
  TBitmap* RenderBitmap();
  std::unique_ptr<TBitmap> RenderPlain();
  std::unique_ptr<TBitmap> RenderDithered();
  TRect ScaleFrameRect(const TRect& destination) const;
  void DrawFrame(TCanvas& canvas, const TRect& rect, bool tile, bool transparent);
  void StretchDrawFrame(TCanvas& canvas, const TRect& rect, bool tile, bool transparent);
  // Copies the source rectangle stretched onto the destination rectangle except where the mask
  // (a 1-bit bitmap of the source's size) is set.
  static void MaskedStretchBlit(TBitmap& dest, int x, int y, int width, int height, const TBitmap& source,
                                int sx, int sy, int sw, int sh, const TBitmap& mask, int mx, int my);

  // --- crop and merge [gif_frame_crop.cpp] -------------------------------------------------------
  void CropTransparentEdges();
  void MergeWithPrevious(TGIFSubImage* previous);
  bool CanAddTransparentColor();
  int ObtainTransparentIndex();

private:
  friend class TGIFLocalColorMap;
  // Adds or removes bytes from the owner image's pixel budget; "Image data exceeds the size limit"
  // when an addition would pass it.
  void ChargePixelBudget(std::int64_t newSize);

  std::unique_ptr<TBitmap> renderedBitmap_;    // owned cache
  std::unique_ptr<TBitmap> transparencyMask_;  // owned cache
  bool maskPending_ = true;
  HPALETTE framePalette_ = 0;                  // owned cache
  std::vector<std::uint8_t> pixelData_;
  std::unique_ptr<TGIFLocalColorMap> localColorTable_;   // owned
  TGIFImageDescriptor descriptor_;
  std::unique_ptr<TGIFExtensionList> frameExtensions_;   // owned
  bool hasTransparency_ = false;
  TGIFGraphicControlExtension* controlExtension_ = nullptr;  // not owned: FrameExtensions owns it
};
