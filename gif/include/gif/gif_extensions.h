#pragma once
// The GIF89a blocks that stand in front of a frame's image descriptor: graphic control, plain text,
// comment and application extensions (the looping extension modelled, every other application kept
// as raw sub-blocks), the frame's extension list, and the two registries that choose a class for a
// block by its label and by its application identifier.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gdi/stream.h"
#include "gif/gif_items.h"

class TGIFSubImage;
class TGIFExtension;

// A class reference for extensions: what a registry holds and what ResolveClass answers. Every
// extension class has one static descriptor (StaticClass()); a null pointer means "no class".
struct TGIFExtensionMeta;
using TGIFExtensionClass = const TGIFExtensionMeta*;

struct TGIFExtensionMeta {
  const char* Name;
  // Makes a new extension of the class for the frame (not put into the frame's list).
  TGIFExtension* (*Create)(TGIFSubImage* frame);
  // The class-level ResolveClass: asked is the class whose question this is (so a shared function
  // can answer "the class asked").
  TGIFExtensionClass (*Resolve)(TGIFExtensionClass asked, TStream& stream);
  // The base class's descriptor, so that InheritsFrom works on class references.
  TGIFExtensionClass Parent;

  TGIFExtension* CreateFor(TGIFSubImage* frame) const { return Create(frame); }
  TGIFExtensionClass ResolveClass(TStream& stream) const { return Resolve(this, stream); }
  bool InheritsFrom(TGIFExtensionClass other) const;
};

// Extension labels of the blocks the codec knows.
inline constexpr std::uint8_t ExtPlainText = 0x01;
inline constexpr std::uint8_t ExtGraphicControl = 0xF9;
inline constexpr std::uint8_t ExtComment = 0xFE;
inline constexpr std::uint8_t ExtApplication = 0xFF;
inline constexpr std::uint8_t ExtensionIntroducer = 0x21;

using TGIFAppIdentifier = std::array<std::uint8_t, 11>;  // 8 bytes of name, 3 of authentication

class TGIFExtension : public TGIFItem {
public:
  explicit TGIFExtension(TGIFSubImage* frame);
  // Takes itself out of its frame's extension list first.
  ~TGIFExtension() override;
  TGIFExtension(const TGIFExtension&) = delete;
  TGIFExtension& operator=(const TGIFExtension&) = delete;

  std::string ClassName() const override { return "TGIFExtension"; }
  int RequiredVersion() const override;  // every extension needs 89a
  void SaveToStream(TStream& stream) override;  // introducer and label; descendants add the body
  void LoadFromStream(TStream& stream) override;

  virtual std::uint8_t ExtensionLabel() const = 0;
  virtual TGIFExtensionClass ClassType() const = 0;
  static TGIFExtensionClass StaticClass();

  // The class for the block whose label byte the stream stands at (just after the introducer), or
  // none; the stream position is kept.
  static TGIFExtensionClass ExtensionClassAt(TStream& stream);

  TGIFSubImage* HostFrame = nullptr;  // not owned

protected:
  // Reads the introducer and the label and checks both.
  void ReadExtensionHead(TStream& stream);
};

// What becomes of a frame's area before the next frame is shown: the three bits of the graphic
// control block. Only 0 to 3 have a meaning; 4 to 7 occur in files and are kept as they are, so
// every value of the field is a valid TGIFDisposal, named or not.
enum class TGIFDisposal : std::uint8_t {
  None = 0,          // no disposal given: shown as Keep
  Keep = 1,          // the frame stays under the next one
  ToBackground = 2,  // the frame's area is cleared to the background
  ToPrevious = 3,    // the frame's area returns to what it showed before the frame
};

// Whether what the frame drew is gone once the next frame is shown.
constexpr bool RestoresFrameArea(TGIFDisposal disposal) {
  return disposal == TGIFDisposal::ToBackground || disposal == TGIFDisposal::ToPrevious;
}

// The 6 bytes of a graphic control block as held (written back as they are).
struct TGIFGraphicControlBlock {
  std::uint8_t BlockSize = 4;
  std::uint8_t PackedFields = 0;  // bit 0 transparency, bit 1 user input, bits 2-4 disposal
  std::uint16_t DelayTime = 0;    // hundredths of a second
  std::uint8_t TransparentColorIndex = 0;
  std::uint8_t Terminator = 0;
};

class TGIFGraphicControlExtension : public TGIFExtension {
public:
  // Becomes the frame's ControlExtension when the frame has none.
  explicit TGIFGraphicControlExtension(TGIFSubImage* frame);
  // Drops the frame's transparency (when on here) and its ControlExtension (when this one).
  ~TGIFGraphicControlExtension() override;

  std::string ClassName() const override { return "TGIFGraphicControlExtension"; }
  std::uint8_t ExtensionLabel() const override { return ExtGraphicControl; }
  TGIFExtensionClass ClassType() const override { return StaticClass(); }
  static TGIFExtensionClass StaticClass();
  void SaveToStream(TStream& stream) override;
  // A block cut short is a warning, not a failure.
  void LoadFromStream(TStream& stream) override;

  bool TransparencyOn() const { return (ControlBlock.PackedFields & 0x01) != 0; }
  void SetTransparencyOn(bool flag);
  std::uint8_t TransparentIndex() const { return ControlBlock.TransparentColorIndex; }
  // An index outside a non-empty active colour table warns "Invalid color index" and stores 0.
  void SetTransparentIndex(std::uint8_t index);
  std::uint16_t FrameDelay() const { return ControlBlock.DelayTime; }
  void SetFrameDelay(std::uint16_t delay) { ControlBlock.DelayTime = delay; }
  bool WaitsForInput() const { return (ControlBlock.PackedFields & 0x02) != 0; }
  TGIFDisposal DisposalMethod() const {
    return static_cast<TGIFDisposal>((ControlBlock.PackedFields >> 2) & 0x07);
  }
  // Only the low three bits of the value are stored; the other fields are kept.
  void SetDisposalMethod(TGIFDisposal method);

  TGIFGraphicControlBlock ControlBlock;
};

// The 13 bytes in front of a plain text extension's text.
struct TGIFTextBlock {
  std::uint8_t BlockSize = 12;
  std::uint16_t Left = 0;
  std::uint16_t Top = 0;
  std::uint16_t Width = 0;
  std::uint16_t Height = 0;
  std::uint8_t CellWidth = 0;
  std::uint8_t CellHeight = 0;
  std::uint8_t ForegroundIndex = 0;
  std::uint8_t BackgroundIndex = 0;
};

class TGIFTextExtension : public TGIFExtension {
public:
  explicit TGIFTextExtension(TGIFSubImage* frame);

  std::string ClassName() const override { return "TGIFTextExtension"; }
  std::uint8_t ExtensionLabel() const override { return ExtPlainText; }
  TGIFExtensionClass ClassType() const override { return StaticClass(); }
  static TGIFExtensionClass StaticClass();
  void SaveToStream(TStream& stream) override;
  void LoadFromStream(TStream& stream) override;

  std::vector<std::string> TextLines;
  TGIFTextBlock TextBlock;
};

class TGIFCommentExtension : public TGIFExtension {
public:
  explicit TGIFCommentExtension(TGIFSubImage* frame);

  std::string ClassName() const override { return "TGIFCommentExtension"; }
  std::uint8_t ExtensionLabel() const override { return ExtComment; }
  TGIFExtensionClass ClassType() const override { return StaticClass(); }
  static TGIFExtensionClass StaticClass();
  void SaveToStream(TStream& stream) override;
  void LoadFromStream(TStream& stream) override;

  std::vector<std::string> CommentLines;
};

// An application extension: block size 0x0B, the 11-byte identifier, then the application's
// data sub-blocks. Descendants model the data in WriteAppData / ReadAppData; this class itself
// keeps none (it writes a bare terminator and skips what it reads).
class TGIFApplicationExtension : public TGIFExtension {
public:
  explicit TGIFApplicationExtension(TGIFSubImage* frame);

  std::string ClassName() const override { return "TGIFApplicationExtension"; }
  std::uint8_t ExtensionLabel() const override { return ExtApplication; }
  TGIFExtensionClass ClassType() const override { return StaticClass(); }
  static TGIFExtensionClass StaticClass();
  void SaveToStream(TStream& stream) override;
  void LoadFromStream(TStream& stream) override;

  TGIFAppIdentifier AppIdentifier{};
  // The bytes that follow the 11 of the identifier in a block longer than 11, kept and written
  // back, so that such a block reads again as the raw extension it was read as (written as a
  // standard block, a registered identifier in it would have its data read as that class's).
  // Empty for every standard block.
  std::vector<std::uint8_t> IdentifierTail;

protected:
  virtual void WriteAppData(TStream& stream);
  virtual void ReadAppData(TStream& stream);
};

// One raw data sub-block.
class TGIFBlock {
public:
  explicit TGIFBlock(std::uint8_t length) : BlockLength(length), BlockBytes(length, 0) {}
  std::uint8_t BlockLength;
  std::vector<std::uint8_t> BlockBytes;  // BlockLength bytes
};

// Any application extension the codec does not model: its sub-blocks are kept as read and written
// back byte for byte.
class TGIFUnknownAppExtension : public TGIFApplicationExtension {
public:
  explicit TGIFUnknownAppExtension(TGIFSubImage* frame);

  std::string ClassName() const override { return "TGIFUnknownAppExtension"; }
  TGIFExtensionClass ClassType() const override { return StaticClass(); }
  static TGIFExtensionClass StaticClass();

  std::vector<std::unique_ptr<TGIFBlock>> RawBlocks;

protected:
  void WriteAppData(TStream& stream) override;
  void ReadAppData(TStream& stream) override;
};

// The looping extension ("NETSCAPE2.0", also read as "ANIMEXTS1.0").
class TGIFAppExtNSLoop : public TGIFApplicationExtension {
public:
  explicit TGIFAppExtNSLoop(TGIFSubImage* frame);

  std::string ClassName() const override { return "TGIFAppExtNSLoop"; }
  TGIFExtensionClass ClassType() const override { return StaticClass(); }
  static TGIFExtensionClass StaticClass();

  std::uint16_t LoopCount = 0;     // 0 loops endlessly
  std::uint32_t BufferBytes = 0;   // written only when not 0

protected:
  void WriteAppData(TStream& stream) override;
  void ReadAppData(TStream& stream) override;
};

// A frame's extensions in file order; the list owns them.
class TGIFExtensionList : public TGIFList {
public:
  explicit TGIFExtensionList(TGIFImage* owner);
  std::string ClassName() const override { return "TGIFExtensionList"; }
  TGIFExtension* ExtensionAt(int index) const;
  // Reads extension blocks until the byte that follows them (image separator, trailer or a byte
  // that introduces nothing), which is left to be read again. parent is the frame.
  void LoadFromStream(TStream& stream, TPersistent* parent) override;
};

// The registries: one of each for the whole program, made with the codec's own classes on first use.
struct TExtensionEntry {
  TGIFExtensionClass RegisteredClass;
  std::uint8_t EntryLabel;
};
struct TAppExtensionEntry {
  TGIFExtensionClass RegisteredClass;
  TGIFAppIdentifier EntryIdentifier;
};

class TExtensionList {
public:
  void Add(std::uint8_t label, TGIFExtensionClass cls) { entries_.push_back({cls, label}); }
  // The last entry registered for the label wins; none when there is no entry.
  TGIFExtensionClass Find(std::uint8_t label) const;
  const std::vector<TExtensionEntry>& Entries() const { return entries_; }

private:
  std::vector<TExtensionEntry> entries_;
};

class TAppExtensionList {
public:
  void Add(const TGIFAppIdentifier& identifier, TGIFExtensionClass cls) {
    entries_.push_back({cls, identifier});
  }
  TGIFExtensionClass Find(const TGIFAppIdentifier& identifier) const;
  const std::vector<TAppExtensionEntry>& Entries() const { return entries_; }

private:
  std::vector<TAppExtensionEntry> entries_;
};

// The two registries, made with their built-in entries by the codec's start-up (GIFCodecStartUp),
// or on first use by a program that reads GIF data without it. Making, releasing, looking up and
// registering are safe from any thread.
TExtensionList& LabelRegistry();
TAppExtensionList& IdentifierRegistry();
// Makes both registries now (the codec's start-up); they are kept when they stand already.
void CreateExtensionRegistries();
// Frees both registries (the codec's shut-down); a later use makes them afresh.
void ReleaseExtensionRegistries();

TGIFExtensionClass ClassOfLabel(std::uint8_t label);
TGIFExtensionClass ClassOfIdentifier(const TGIFAppIdentifier& identifier);
void RegisterLabel(std::uint8_t label, TGIFExtensionClass cls);
void RegisterIdentifier(const TGIFAppIdentifier& identifier, TGIFExtensionClass cls);
// The 11 bytes of an identifier given as text ("NETSCAPE2.0"); shorter texts are padded with 0.
TGIFAppIdentifier AppIdentifierOf(const std::string& text);
