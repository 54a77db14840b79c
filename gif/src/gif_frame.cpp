/*
 * Implements one GIF frame: its image descriptor, a buffer of one colour index per pixel (width ×
 * height bytes), a local colour table, its extension list, and cached rendering state (bitmap,
 * transparency mask, palette handle). Loading reads the extensions, then the 10-byte descriptor,
 * an optional local table and the coded pixel data; saving writes them in the same order after
 * rebuilding the descriptor flags. Every allocation, takeover and release of pixels is charged to
 * the owning image's byte budget. Size changes go through SetFrameBounds, which reallocates the
 * buffer and grows the logical screen. Pixel or palette changes drop the cached bitmap and mask so
 * they are rebuilt on demand.
 */
#include "gif/gif_frame.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "gif/gif_decoder.h"
#include "gif/gif_encoders.h"
#include "gif/gif_extensions.h"
#include "gif/gif_image.h"
#include "gif/gif_support.h"

TGIFSubImage::TGIFSubImage(TGIFImage* ownerImage)
    : TGIFItem(ownerImage),
      localColorTable_(std::make_unique<TGIFLocalColorMap>(this)),
      frameExtensions_(std::make_unique<TGIFExtensionList>(ownerImage)) {}

TGIFSubImage::~TGIFSubImage() {
  LeaveList();
  try {
    ClearFrame();
  } catch (...) {
    // Nothing throws from a destructor; ClearFrame only frees.
  }
  frameExtensions_.reset();
  localColorTable_.reset();
  // The palette handle is owned by the frame, so it is released here with the GDI call.
  if (framePalette_) DeleteObject(framePalette_);
  framePalette_ = 0;
}

// ---------------------------------------------------------------------------------------------------
// State and content

const TGIFLimits& TGIFSubImage::Limits() const {
  const TGIFImage* image = OwnerImage();
  // A frame without an owner still gets bounds checks, against the default limits.
  return image ? image->Limits : DefaultGIFLimits;
}

void TGIFSubImage::ClearFrame() {
  frameExtensions_->FreeAllItems();
  localColorTable_->ClearTable();
  // Goes through FreePixels so the owner's pixel budget is credited, not just the vector emptied.
  FreePixels();
  descriptor_.FrameHeight = 0;
  descriptor_.FrameWidth = 0;
  hasTransparency_ = false;
  controlExtension_ = nullptr;
  FreeRenderedBitmap();
  FreeTransparencyMask();
}

bool TGIFSubImage::IsEmpty() const {
  // A buffer alone is not enough: a zero width or height also counts as empty.
  return pixelData_.empty() || descriptor_.FrameHeight == 0 || descriptor_.FrameWidth == 0;
}

// Index 1 to 4 selects left, top, width, height; any other index yields 0.
int TGIFSubImage::FrameBound(int index) const {
  switch (index) {
    case 1: return descriptor_.FrameLeft;
    case 2: return descriptor_.FrameTop;
    case 3: return descriptor_.FrameWidth;
    case 4: return descriptor_.FrameHeight;
    default: return 0;
  }
}

void TGIFSubImage::SetFrameBound(int index, int value) {
  // Starts from all four current values and replaces one, so a single edit passes the same checks
  // as SetFrameBounds; an unknown index changes nothing.
  int left = FrameLeft(), top = FrameTop(), width = FrameWidth(), height = FrameHeight();
  switch (index) {
    case 1: left = value; break;
    case 2: top = value; break;
    case 3: width = value; break;
    case 4: height = value; break;
    default: return;
  }
  SetFrameBounds(left, top, width, height);
}

void TGIFSubImage::SetFrameBounds(int left, int top, int width, int height) {
  // The descriptor holds 16 bits, and the screen that must hold the frame as well: refuse what
  // would be cut instead of storing its low bits.
  const TGIFLimits& limits = Limits();
  // Sums are taken in 64 bits so left + width cannot overflow int: left 60000 with width 6000
  // gives 66000, rejected whenever the limit is below that.
  const auto fits = [&limits](std::int64_t v) { return v >= 0 && v <= limits.MaxFrameDimension; };
  if (!fits(left) || !fits(top) || !fits(width) || !fits(height) || !fits(std::int64_t(left) + width) ||
      !fits(std::int64_t(top) + height))
    RaiseGIFError(gifmsg::InvalidImageDimensions);
  if (std::int64_t(width) * height > limits.MaxFramePixels) RaiseGIFError(gifmsg::ImageTooLarge);

  // Taken before the descriptor is overwritten; a pure move keeps the pixels, only a new size
  // reallocates.
  const bool sizeChanged = width != FrameWidth() || height != FrameHeight();
  descriptor_.FrameLeft = static_cast<std::uint16_t>(left);
  descriptor_.FrameTop = static_cast<std::uint16_t>(top);
  descriptor_.FrameWidth = static_cast<std::uint16_t>(width);
  descriptor_.FrameHeight = static_cast<std::uint16_t>(height);
  if (sizeChanged) {
    FreeRenderedBitmap();
    FreeTransparencyMask();
    FreePixels();
    // The new buffer is zero-filled; the old content is not carried over.
    AllocatePixels();
  }

  TGIFImage* image = OwnerImage();
  if (!image) return;
  bool tooLarge = false;
  // The screen grows to hold the frame; a screen width of 0 counts as unset and grows without a
  // warning.
  if (image->Width() < left + width) {
    if (image->Width() > 0) {
      ReportWarning(1, gifmsg::WidthTooSmall);
      tooLarge = true;
    }
    image->SetScreenWidth(left + width);
  }
  if (image->Height() < top + height) {
    if (image->Height() > 0) {
      ReportWarning(1, gifmsg::HeightTooSmall);
      tooLarge = true;
    }
    image->SetScreenHeight(top + height);
  }
  // One summary warning follows the per-axis ones.
  if (tooLarge) ReportWarning(1, gifmsg::ExceedsScreen);
}

TRect TGIFSubImage::FrameRect() const {
  // Right and bottom are exclusive: a frame at left 10, width 5 spans 10 to 15.
  return TRect{FrameLeft(), FrameTop(), FrameLeft() + FrameWidth(), FrameTop() + FrameHeight()};
}

void TGIFSubImage::SetInterlaced(bool value) {
  if (value)
    descriptor_.DescriptorFlags |= FrameInterlaced;
  else
    descriptor_.DescriptorFlags &= static_cast<std::uint8_t>(~FrameInterlaced);
}

void TGIFSubImage::ChargePixelBudget(std::int64_t newSize) {
  // Only the change is charged: a frame holding 100 bytes that needs 400 charges 300, and a shrink
  // gives bytes back without a check.
  const std::int64_t delta = newSize - PixelDataSize();
  if (TGIFImage* image = OwnerImage()) {
    if (delta > 0 && image->PixelBytesInUse() + delta > image->Limits.MaxImagePixelBytes)
      RaiseGIFError(gifmsg::ImageTooLarge);
    image->ChargePixelBytes(delta);
  }
}

void TGIFSubImage::AllocatePixels() {
  // Freeing first credits the old size, so after it the budget sees the whole new size as the
  // delta.
  FreePixels();
  const std::int64_t size = std::int64_t(FrameWidth()) * FrameHeight();
  if (size <= 0) return;
  if (size > Limits().MaxFramePixels) RaiseGIFError(gifmsg::ImageTooLarge);
  ChargePixelBudget(size);
  try {
    pixelData_.assign(static_cast<std::size_t>(size), 0);
  } catch (const std::bad_alloc&) {
    // The charge was made before the allocation, so it is undone here before raising.
    if (TGIFImage* image = OwnerImage()) image->ChargePixelBytes(-size);
    pixelData_.clear();
    RaiseGIFError(gifmsg::ImageTooLarge);
  }
}

void TGIFSubImage::FreePixels() {
  if (TGIFImage* image = OwnerImage()) image->ChargePixelBytes(-PixelDataSize());
  // Swapping with an empty vector releases the capacity as well, which clear alone would keep.
  std::vector<std::uint8_t>().swap(pixelData_);
}

void TGIFSubImage::RequirePixels() {
  if (pixelData_.empty()) AllocatePixels();
  // Still empty after allocating means the frame has a zero dimension.
  if (pixelData_.empty()) RaiseGIFError(gifmsg::ImageEmpty);
}

void TGIFSubImage::TakePixelBuffer(std::vector<std::uint8_t> buffer) {
  // The buffer must match the current descriptor, so callers set the new width and height first.
  if (static_cast<std::int64_t>(buffer.size()) != std::int64_t(FrameWidth()) * FrameHeight())
    RaiseGIFError(gifmsg::InvalidImageDimensions);
  ChargePixelBudget(static_cast<std::int64_t>(buffer.size()));
  pixelData_.swap(buffer);
}

std::uint8_t* TGIFSubImage::ScanlineAt(int y) {
  if (y < 0 || y > FrameHeight() - 1) RaiseGIFError(gifmsg::InvalidPixelCoordinates);
  RequirePixels();
  // Rows are FrameWidth bytes apart with no padding.
  return pixelData_.data() + std::int64_t(y) * FrameWidth();
}

std::uint8_t TGIFSubImage::PixelAt(int x, int y) {
  if (x < 0 || x > FrameWidth() - 1) RaiseGIFError(gifmsg::InvalidPixelCoordinates);
  return ScanlineAt(y)[x];
}

TGIFColorMap& TGIFSubImage::ActiveColorTable() {
  // The local table wins when it has colours, then the global one; if both are empty the empty
  // local table is returned.
  if (localColorTable_->ColorCount() > 0) return *localColorTable_;
  if (TGIFImage* image = OwnerImage())
    if (image->GlobalColorTable().ColorCount() > 0) return image->GlobalColorTable();
  return *localColorTable_;
}

int TGIFSubImage::LocalTableBits() const { return localColorTable_->TableBits(); }

// A table of 8 bits gives field 7, which reading turns back into 2 << 7 = 256 entries.
int TGIFSubImage::LocalTableSizeField() const { return LocalTableBits() - 1; }

std::uint8_t TGIFSubImage::TransparentIndexOrZero() const {
  return HasTransparency() ? controlExtension_->TransparentIndex() : 0;
}

int TGIFSubImage::RequiredVersion() const {
  // A usage-sorted local table or any extension requires the 89a format.
  if (localColorTable_->SortedByUsage() || frameExtensions_->ItemCount() > 0) return Version89a;
  return Version87a;
}

// ---------------------------------------------------------------------------------------------------
// Palette

HPALETTE TGIFSubImage::GetFramePalette() {
  // Order: the rendered bitmap's palette, the cached handle, a web-safe palette when dithering,
  // one built from the local table, then the image's palette.
  if (renderedBitmap_) {
    if (const HPALETTE p = renderedBitmap_->Palette()) return p;
  }
  if (framePalette_) return framePalette_;
  TGIFImage* image = OwnerImage();
  if (image && image->DitherApplies()) {
    framePalette_ = WebSafePalette();
    return framePalette_;
  }
  if (localColorTable_->ColorCount() > 0) {
    framePalette_ = localColorTable_->CreatePaletteHandle();
    return framePalette_;
  }
  // The image's palette is not stored in framePalette_, so the destructor never deletes it.
  return image ? image->ImagePalette() : 0;
}

void TGIFSubImage::SetFramePalette(HPALETTE palette) {
  // The frame takes ownership of the new handle and deletes the one it replaces.
  if (palette == framePalette_) return;
  if (framePalette_) DeleteObject(framePalette_);
  framePalette_ = palette;
  // A bitmap rendered with another palette is dropped and the owner is told the palette changed.
  if (renderedBitmap_ && renderedBitmap_->Palette() != palette) {
    FreeRenderedBitmap();
    if (TGIFImage* image = OwnerImage()) {
      image->SetPaletteModified(true);
      image->NotifyChanged(this);
    }
  }
}

// ---------------------------------------------------------------------------------------------------
// Rendering cache

void TGIFSubImage::SetHasRenderedBitmap(bool value) {
  if (value == HasRenderedBitmap()) return;
  if (value)
    RenderBitmap();
  else
    FreeRenderedBitmap();
}

TBitmap* TGIFSubImage::NewRenderedBitmap() {
  FreeRenderedBitmap();
  renderedBitmap_ = std::make_unique<TBitmap>();
  return renderedBitmap_.get();
}

void TGIFSubImage::FreeRenderedBitmap() { renderedBitmap_.reset(); }

void TGIFSubImage::FreeTransparencyMask() {
  transparencyMask_.reset();
  // Marks the mask as due, so the next HasTransparencyMask call rebuilds it.
  maskPending_ = true;
}

bool TGIFSubImage::HasTransparencyMask() {
  // The mask is produced by rendering, so the bitmap is discarded and rendered again to obtain it.
  if (maskPending_ && HasTransparency()) {
    FreeRenderedBitmap();
    RenderBitmap();
  }
  return transparencyMask_ != nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Stream

void TGIFSubImage::PrepareDescriptor() {
  std::uint8_t flags = descriptor_.DescriptorFlags & 0x58;  // interlace and the reserved bits stay
  // Table flags and size bits are recomputed from the current table, so values read from a file
  // never outlive a table change.
  if (localColorTable_->ColorCount() > 0) {
    flags |= FrameHasLocalTable;
    if (localColorTable_->SortedByUsage()) flags |= FrameLocalTableSorted;
    flags |= static_cast<std::uint8_t>(LocalTableSizeField() & FrameTableSizeMask);
  }
  descriptor_.DescriptorFlags = flags;
}

void TGIFSubImage::SaveToStream(TStream& stream) {
  frameExtensions_->SaveToStream(stream);
  // Extensions are written even for an empty frame, but no descriptor or image data.
  if (IsEmpty()) return;
  PrepareDescriptor();
  const TGIFImageDescriptor& d = descriptor_;
  // The 16-bit fields are little-endian: a width of 300 (0x012C) is written as 0x2C then 0x01.
  const std::uint8_t bytes[10] = {d.Separator,
                                  static_cast<std::uint8_t>(d.FrameLeft & 0xFF),
                                  static_cast<std::uint8_t>(d.FrameLeft >> 8),
                                  static_cast<std::uint8_t>(d.FrameTop & 0xFF),
                                  static_cast<std::uint8_t>(d.FrameTop >> 8),
                                  static_cast<std::uint8_t>(d.FrameWidth & 0xFF),
                                  static_cast<std::uint8_t>(d.FrameWidth >> 8),
                                  static_cast<std::uint8_t>(d.FrameHeight & 0xFF),
                                  static_cast<std::uint8_t>(d.FrameHeight >> 8),
                                  d.DescriptorFlags};
  stream.WriteBuffer(bytes, 10);
  localColorTable_->WriteTable(stream);
  EncodeFrameData(stream);
}

void TGIFSubImage::LoadFromStream(TStream& stream) {
  ClearFrame();
  frameExtensions_->LoadFromStream(stream, this);

  std::uint8_t next = 0;
  // At end of stream only the extensions are kept.
  if (stream.Read(&next, 1) != 1) return;
  // The peeked byte is put back, since it is the separator the descriptor read expects.
  stream.Seek(-1, TSeekOrigin::soCurrent);
  // 0x3B is the GIF trailer.
  if (next == 0x3B || next == 0x00) return;  // extensions without an image

  std::uint8_t bytes[10];
  ReadExactly(stream, bytes, 10);
  descriptor_.Separator = bytes[0];
  descriptor_.FrameLeft = static_cast<std::uint16_t>(bytes[1] | (bytes[2] << 8));
  descriptor_.FrameTop = static_cast<std::uint16_t>(bytes[3] | (bytes[4] << 8));
  descriptor_.FrameWidth = static_cast<std::uint16_t>(bytes[5] | (bytes[6] << 8));
  descriptor_.FrameHeight = static_cast<std::uint16_t>(bytes[7] | (bytes[8] << 8));
  descriptor_.DescriptorFlags = bytes[9];
  // The position and size are kept as read, also when the frame reaches beyond the logical screen:
  // whoever draws or combines frames clips them.
  const int maxEdge = Limits().MaxFrameDimension;
  // Only the size is checked here; position is not limited.
  if (descriptor_.FrameWidth > maxEdge || descriptor_.FrameHeight > maxEdge)
    RaiseGIFError(gifmsg::InvalidImageDimensions);

  // A zero dimension is replaced by the screen size, so the frame covers the whole screen.
  if (descriptor_.FrameHeight == 0 || descriptor_.FrameWidth == 0) {
    if (TGIFImage* image = OwnerImage()) {
      descriptor_.FrameHeight = static_cast<std::uint16_t>(image->Height());
      descriptor_.FrameWidth = static_cast<std::uint16_t>(image->Width());
    }
    ReportWarning(1, gifmsg::ExceedsScreen);
  }
  if (descriptor_.DescriptorFlags & FrameHasLocalTable)
    localColorTable_->ReadTable(stream, 2 << (descriptor_.DescriptorFlags & FrameTableSizeMask));
  DecodeFrameData(stream);
  if (RenderDuringLoad) RenderBitmap();
}

void TGIFSubImage::EncodeFrameData(TStream& stream) {
  int bits = 0;
  int limit = 0;
  if (localColorTable_->ColorCount() > 0) {
    bits = localColorTable_->TableBits();
    limit = localColorTable_->ColorCount();
  } else {
    // Without a local table the frame is coded with the owner's table width, and every index up to
    // 1 << bits is allowed.
    bits = OwnerImage() ? OwnerImage()->MaxTableBits() : 0;
    limit = 1 << bits;
  }
  // Without an owner the LZW codec is used.
  std::unique_ptr<TGIFEncoder> encoder = MakeEncoder(OwnerImage() ? OwnerImage()->CodecKind : CodecLZW);
  encoder->EncodeImage(stream, bits, FrameWidth(), FrameHeight(), IsInterlaced(), PixelData(), limit);
}

void TGIFSubImage::DecodeFrameData(TStream& stream) {
  AllocatePixels();
  // A zero-size target lets the decoder pass over the image data while storing nothing.
  if (pixelData_.empty()) {
    // Nothing to fill; the image data still have to be passed over so the next block can be read.
    std::uint8_t none = 0;
    DecodeImageData(stream, &none, 0, 0, false, [this](const std::string& m) { ReportWarning(1, m); });
    return;
  }
  // The new buffer is zero-filled already: only another fill index needs a pass of its own, so a
  // large declared frame with little data is not cleared twice.
  if (const std::uint8_t fill = TransparentIndexOrZero(); fill != 0)
    std::memset(pixelData_.data(), fill, pixelData_.size());
  // Decoder messages become warnings, so damaged data does not abort the load.
  DecodeImageData(stream, pixelData_.data(), FrameWidth(), FrameHeight(), IsInterlaced(),
                  [this](const std::string& m) { ReportWarning(1, m); });
}
