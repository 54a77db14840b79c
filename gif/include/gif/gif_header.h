#pragma once
// The first block of a GIF file (signature, version, logical screen descriptor, global colour table)
// and the single byte that ends it.
#include <cstdint>
#include <memory>
#include <string>

#include "gif/gif_colormap.h"
#include "gif/gif_items.h"

// Bits of ScreenFlags.
inline constexpr std::uint8_t ScreenHasGlobalTable = 0x80;
inline constexpr std::uint8_t ScreenColorResolutionMask = 0x70;
inline constexpr std::uint8_t ScreenGlobalTableSorted = 0x08;
inline constexpr std::uint8_t ScreenTableSizeMask = 0x07;

class TGIFHeader : public TGIFItem {
public:
  explicit TGIFHeader(TGIFImage* ownerImage);
  ~TGIFHeader() override;
  std::string ClassName() const override { return "TGIFHeader"; }

  // The logical screen descriptor, exactly its seven bytes in the file.
  std::uint16_t LogicalWidth = 0;
  std::uint16_t LogicalHeight = 0;
  std::uint8_t ScreenFlags = 0;
  std::uint8_t BackgroundIndex = 0;
  std::uint8_t PixelAspect = 0;

  TGIFGlobalColorMap& GlobalColorTable() { return *globalColorTable_; }
  const TGIFGlobalColorMap& GlobalColorTable() const { return *globalColorTable_; }

  // Clears the global table and the five descriptor fields.
  void ClearHeader();
  // From another header (descriptor and table) or from a colour table (ClearHeader, then the table).
  void AssignFrom(const TPersistent* source) override;
  // Recomputes ScreenFlags from the global and local tables; run before every write.
  void PackScreenFlags();
  // "Unsupported GIF version" (nothing written) for an image without frames.
  void SaveToStream(TStream& stream) override;
  // Accepts the signature at the start or 4 bytes further; the version text is not examined.
  void LoadFromStream(TStream& stream) override;
  // 89a for a sorted global table or a non-zero aspect byte.
  int RequiredVersion() const override;
  TColor ScreenBackgroundColor();
  int GlobalTableBits() const;
  // GlobalTableBits - 1: -1 for an empty table.
  int GlobalColorResolution() const;

private:
  std::unique_ptr<TGIFGlobalColorMap> globalColorTable_;  // owned
};

class TGIFTrailer : public TGIFItem {
public:
  using TGIFItem::TGIFItem;
  ~TGIFTrailer() override { LeaveList(); }
  std::string ClassName() const override { return "TGIFTrailer"; }
  // The byte 0x3B.
  void SaveToStream(TStream& stream) override;
  // Consumes one byte; a byte other than 0x3B warns "Invalid Image trailer", the end of the stream
  // nothing.
  void LoadFromStream(TStream& stream) override;
};
