/*
 * Reads and writes the GIF stream's opening and closing parts: the six-byte signature, the
 * seven-byte logical screen descriptor with its optional global colour table, and the one-byte
 * trailer. The header owns its global table, and ClearHeader resets the table together with every
 * descriptor field. Saving packs the flags byte from the table and the frames' table sizes before
 * writing. Loading checks the signature, reads the descriptor, checks its size against the limits,
 * and then reads or clears the table as the flags say.
 */
#include "gif/gif_header.h"

#include <cctype>
#include <cstring>

#include "gif/gif_image.h"
#include "gif/gif_support.h"

// The table is made in the initializer list because ClearHeader already clears it.
TGIFHeader::TGIFHeader(TGIFImage* ownerImage)
    : TGIFItem(ownerImage), globalColorTable_(std::make_unique<TGIFGlobalColorMap>(this)) {
  ClearHeader();
}

TGIFHeader::~TGIFHeader() {
  LeaveList();
  globalColorTable_.reset();
}

void TGIFHeader::ClearHeader() {
  globalColorTable_->ClearTable();
  LogicalWidth = 0;
  LogicalHeight = 0;
  ScreenFlags = 0;
  BackgroundIndex = 0;
  PixelAspect = 0;
}

// A whole header copies the table and all five descriptor fields, while a lone colour map zeroes
// the descriptor and becomes the new global table. Assigning the header or its own table to itself
// changes nothing.
void TGIFHeader::AssignFrom(const TPersistent* source) {
  if (const auto* other = dynamic_cast<const TGIFHeader*>(source)) {
    if (other == this) return;
    globalColorTable_->AssignFrom(&other->GlobalColorTable());
    LogicalWidth = other->LogicalWidth;
    LogicalHeight = other->LogicalHeight;
    ScreenFlags = other->ScreenFlags;
    BackgroundIndex = other->BackgroundIndex;
    PixelAspect = other->PixelAspect;
    return;
  }
  if (const auto* table = dynamic_cast<const TGIFColorMap*>(source)) {
    if (table == globalColorTable_.get()) return;
    ClearHeader();
    globalColorTable_->AssignFrom(table);
    return;
  }
  TGIFItem::AssignFrom(source);
}

// A usage-sorted table or a nonzero pixel aspect needs 89a fields; anything else fits 87a.
int TGIFHeader::RequiredVersion() const {
  if (globalColorTable_->SortedByUsage() || PixelAspect != 0) return Version89a;
  return Version87a;
}

int TGIFHeader::GlobalTableBits() const { return globalColorTable_->TableBits(); }

// One less than the table's bit count, so a table of 8 bits gives 7.
int TGIFHeader::GlobalColorResolution() const { return GlobalTableBits() - 1; }

TColor TGIFHeader::ScreenBackgroundColor() { return globalColorTable_->ColorAt(BackgroundIndex); }

void TGIFHeader::PackScreenFlags() {
  std::uint8_t flags = 0;
  const bool hasTable = globalColorTable_->ColorCount() > 0;
  if (hasTable) {
    flags |= ScreenHasGlobalTable;
    if (globalColorTable_->SortedByUsage()) flags |= ScreenGlobalTableSorted;
  }
  TGIFImage* image = OwnerImage();
  const int resolution = image ? image->MaxColorResolution() : GlobalColorResolution();
  const int maxBits = image ? image->MaxTableBits() : GlobalTableBits();
  // Multiplying by 16 lifts the resolution four bits up into its field, so a resolution of 7 gives
  // 112 before the mask. Without a global table, the size field still carries the widest table of
  // any frame when an owner exists.
  flags |= static_cast<std::uint8_t>((resolution * 16) & ScreenColorResolutionMask);
  if (hasTable)
    flags |= static_cast<std::uint8_t>((GlobalTableBits() - 1) & ScreenTableSizeMask);
  else
    flags |= static_cast<std::uint8_t>((maxBits - 1) & ScreenTableSizeMask);
  ScreenFlags = flags;
}

// An owner with no frames reports VersionUnknown, so saving such an image raises here before any
// byte is written. The sizes go out low byte first, so a width of 300 writes 44 and then 1.
void TGIFHeader::SaveToStream(TStream& stream) {
  const int version = OwnerImage() ? OwnerImage()->FileVersion() : RequiredVersion();
  if (version == VersionUnknown) RaiseGIFError(gifmsg::UnsupportedVersion);
  stream.WriteBuffer(version == Version87a ? "GIF87a" : "GIF89a", 6);
  PackScreenFlags();
  const std::uint8_t descriptor[7] = {
      static_cast<std::uint8_t>(LogicalWidth & 0xFF),  static_cast<std::uint8_t>(LogicalWidth >> 8),
      static_cast<std::uint8_t>(LogicalHeight & 0xFF), static_cast<std::uint8_t>(LogicalHeight >> 8),
      ScreenFlags, BackgroundIndex, PixelAspect};
  stream.WriteBuffer(descriptor, 7);
  if (ScreenFlags & ScreenHasGlobalTable) globalColorTable_->WriteTable(stream);
}

// Only the first three letters count, in either case; the version bytes after them are read but
// never checked.
static bool IsGIFSignature(const std::uint8_t* bytes) {
  return std::toupper(bytes[0]) == 'G' && std::toupper(bytes[1]) == 'I' && std::toupper(bytes[2]) == 'F';
}

void TGIFHeader::LoadFromStream(TStream& stream) {
  const std::int64_t start = stream.Position();
  std::uint8_t signature[6];
  ReadExactly(stream, signature, 6);
  if (!IsGIFSignature(signature)) {
    // Some containers put 4 bytes in front of the GIF stream.
    stream.SetPosition(start + 4);
    ReadExactly(stream, signature, 6);
    if (!IsGIFSignature(signature)) RaiseGIFError(gifmsg::InvalidSignature);
  }
  std::uint8_t descriptor[7];
  ReadExactly(stream, descriptor, 7);
  LogicalWidth = static_cast<std::uint16_t>(descriptor[0] | (descriptor[1] << 8));
  LogicalHeight = static_cast<std::uint16_t>(descriptor[2] | (descriptor[3] << 8));
  ScreenFlags = descriptor[4];
  BackgroundIndex = descriptor[5];
  PixelAspect = descriptor[6];
  const int maxEdge = OwnerImage() ? OwnerImage()->Limits.MaxFrameDimension : DefaultGIFLimits.MaxFrameDimension;
  if (LogicalWidth > maxEdge || LogicalHeight > maxEdge) RaiseGIFError(gifmsg::InvalidImageDimensions);
  // A size field of n means 2 << n entries, so 0 gives 2 and 7 gives 256.
  if (ScreenFlags & ScreenHasGlobalTable)
    globalColorTable_->ReadTable(stream, 2 << (ScreenFlags & ScreenTableSizeMask));
  else
    globalColorTable_->ClearTable();
}

// ---------------------------------------------------------------------------------------------------
// TGIFTrailer

void TGIFTrailer::SaveToStream(TStream& stream) { PutByte(stream, 0x3B); }

void TGIFTrailer::LoadFromStream(TStream& stream) {
  std::uint8_t b = 0;
  // A stream that ends before the trailer is accepted silently, and a wrong byte only raises a
  // warning.
  if (stream.Read(&b, 1) != 1) return;
  if (b != 0x3B) ReportWarning(1, gifmsg::InvalidTrailer);
}
