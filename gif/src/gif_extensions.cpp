// Extension blocks: their bytes, the frame invariants of the graphic control extension, the
// frame's extension list and the registries that pick a class for a block.
#include "gif/gif_extensions.h"

#include <cstring>
#include <mutex>

#include "gif/gif_frame.h"
#include "gif/gif_support.h"

namespace {

// The factory kept in a class's meta entry. It heap-allocates the extension bound to the frame,
// and the caller owns the result: TGIFExtensionList::LoadFromStream hands it to the list.
template <class T>
TGIFExtension* CreateExtension(TGIFSubImage* frame) {
  return new T(frame);
}

// The resolver for classes that the label alone decides. It reads nothing and returns the asked
// class, which ends the resolution loop in ExtensionClassAt at once.
TGIFExtensionClass ResolveAsItself(TGIFExtensionClass asked, TStream&) { return asked; }

// Reads up to count bytes; true when all were there.
bool ReadFully(TStream& stream, void* buffer, std::int64_t count) {
  return stream.Read(buffer, count) == count;
}

// Skips count bytes by reading them, so that a count beyond the data ends in "Premature end of
// data" instead of a position past the end.
void SkipExactly(TStream& stream, std::int64_t count) {
  // The skip goes in chunks of at most 256 bytes, so any count needs only this fixed scratch
  // buffer.
  std::uint8_t scratch[256];
  while (count > 0) {
    const std::int64_t n = count < 256 ? count : 256;
    ReadExactly(stream, scratch, n);
    count -= n;
  }
}

// Little-endian: bytes {0x34, 0x12} give 0x1234.
std::uint16_t Word(const std::uint8_t* b) { return static_cast<std::uint16_t>(b[0] | (b[1] << 8)); }

void PutWord(TStream& stream, std::uint16_t v) {
  const std::uint8_t b[2] = {static_cast<std::uint8_t>(v & 0xFF), static_cast<std::uint8_t>(v >> 8)};
  stream.WriteBuffer(b, 2);
}

// Starts on the block-size byte after the label. Size 10 consumes ten bytes and answers the raw
// class. Size 11 reads the identifier and answers its registered class, or the raw class when none
// is registered. Each such answer is asked again from the new position, so the loop in
// ExtensionClassAt goes on. For the NETSCAPE loop class, that second call reads the first data
// length (3), which is below 10, so it rewinds and answers itself. A failed first read answers
// null. Any other size rewinds and answers the asked class.
TGIFExtensionClass ResolveApplication(TGIFExtensionClass asked, TStream& stream) {
  const std::int64_t p = stream.Position();
  std::uint8_t size = 0;
  if (stream.Read(&size, 1) != 1) return nullptr;
  if (size == 10) {
    std::uint8_t skip[10];
    if (!ReadFully(stream, skip, 10)) return nullptr;
    return TGIFUnknownAppExtension::StaticClass();
  }
  if (size == 11) {
    TGIFAppIdentifier id{};
    if (!ReadFully(stream, id.data(), 11)) {
      stream.SetPosition(p);
      return asked;
    }
    TGIFExtensionClass found = ClassOfIdentifier(id);
    return found ? found : TGIFUnknownAppExtension::StaticClass();
  }
  if (size >= 12) {
    // No registered application uses a longer identifier block: such data are kept raw. The
    // position goes back, so the raw class, asked in turn, answers itself.
    stream.SetPosition(p);
    return TGIFUnknownAppExtension::StaticClass();
  }
  stream.SetPosition(p);
  return asked;
}

// Each entry holds a name, a factory, a resolver and a parent. The base has no factory, so
// TGIFExtensionList::LoadFromStream refuses a label that resolves only to it. The parent links
// form the chain InheritsFrom walks: loop → application → base, and unknown-app → application →
// base.
const TGIFExtensionMeta kExtensionMeta{"TGIFExtension", nullptr, ResolveAsItself, nullptr};
const TGIFExtensionMeta kControlMeta{"TGIFGraphicControlExtension",
                                     CreateExtension<TGIFGraphicControlExtension>, ResolveAsItself,
                                     &kExtensionMeta};
const TGIFExtensionMeta kTextMeta{"TGIFTextExtension", CreateExtension<TGIFTextExtension>, ResolveAsItself,
                                  &kExtensionMeta};
const TGIFExtensionMeta kCommentMeta{"TGIFCommentExtension", CreateExtension<TGIFCommentExtension>,
                                     ResolveAsItself, &kExtensionMeta};
const TGIFExtensionMeta kApplicationMeta{"TGIFApplicationExtension", CreateExtension<TGIFApplicationExtension>,
                                         ResolveApplication, &kExtensionMeta};
const TGIFExtensionMeta kUnknownAppMeta{"TGIFUnknownAppExtension", CreateExtension<TGIFUnknownAppExtension>,
                                        ResolveApplication, &kApplicationMeta};
const TGIFExtensionMeta kLoopMeta{"TGIFAppExtNSLoop", CreateExtension<TGIFAppExtNSLoop>, ResolveApplication,
                                  &kApplicationMeta};

}  // namespace

// The walk starts at the class itself, so every class inherits from itself. The unknown-app class
// inherits from the application class, but not from the loop class.
bool TGIFExtensionMeta::InheritsFrom(TGIFExtensionClass other) const {
  for (TGIFExtensionClass c = this; c != nullptr; c = c->Parent)
    if (c == other) return true;
  return false;
}

// --- every extension ----------------------------------------------------------------------------

TGIFExtension::TGIFExtension(TGIFSubImage* frame)
    : TGIFItem(frame ? frame->OwnerImage() : nullptr), HostFrame(frame) {}

TGIFExtension::~TGIFExtension() { LeaveList(); }

TGIFExtensionClass TGIFExtension::StaticClass() { return &kExtensionMeta; }

// Every extension block needs the 89a format unless a subclass answers otherwise.
int TGIFExtension::RequiredVersion() const { return Version89a; }

// Writes only the two-byte head; each subclass calls this first and then appends its own body.
void TGIFExtension::SaveToStream(TStream& stream) {
  PutByte(stream, ExtensionIntroducer);
  PutByte(stream, ExtensionLabel());
}

// A short read fails inside ReadExactly; a wrong introducer or a label other than the class's own
// raises a distinct error.
void TGIFExtension::ReadExtensionHead(TStream& stream) {
  std::uint8_t head[2];
  ReadExactly(stream, head, 2);
  if (head[0] != ExtensionIntroducer) RaiseGIFError(gifmsg::InvalidExtensionIntroducer);
  if (head[1] != ExtensionLabel()) RaiseGIFError(gifmsg::ExtensionLabelMismatch);
}

void TGIFExtension::LoadFromStream(TStream& stream) { ReadExtensionHead(stream); }

// Expects the stream on the label byte. Every path, including failure, puts the position back at
// start, so the caller reads the block afresh. Returns null for an unregistered label, for a
// resolver that hits the end of data, or for an empty stream.
TGIFExtensionClass TGIFExtension::ExtensionClassAt(TStream& stream) {
  const std::int64_t start = stream.Position();
  std::uint8_t label = 0;
  if (stream.Read(&label, 1) != 1) {
    stream.SetPosition(start);
    return nullptr;
  }
  TGIFExtensionClass asked = ClassOfLabel(label);
  TGIFExtensionClass answer = nullptr;
  if (asked) {
    answer = asked->ResolveClass(stream);
    // Every answer that differs from the class asked has read at least one byte further, so this
    // ends with the data at the latest.
    while (answer != nullptr && answer != asked) {
      asked = answer;
      answer = asked->ResolveClass(stream);
    }
  }
  stream.SetPosition(start);
  return answer;
}

// --- graphic control ----------------------------------------------------------------------------

TGIFGraphicControlExtension::TGIFGraphicControlExtension(TGIFSubImage* frame) : TGIFExtension(frame) {
  // Only the first control extension built for a frame becomes the frame's control extension;
  // later ones do not replace it.
  if (HostFrame && HostFrame->ControlExtension() == nullptr) HostFrame->SetControlExtension(this);
}

// Clears the frame's transparency whenever this block's flag is on, and unhooks itself only if the
// frame still points at it.
TGIFGraphicControlExtension::~TGIFGraphicControlExtension() {
  if (HostFrame) {
    if (TransparencyOn()) HostFrame->SetHasTransparency(false);
    if (HostFrame->ControlExtension() == this) HostFrame->SetControlExtension(nullptr);
  }
  LeaveList();
}

TGIFExtensionClass TGIFGraphicControlExtension::StaticClass() { return &kControlMeta; }

// The fields go out as stored, including BlockSize and Terminator, which are not forced to their
// standard values; DelayTime is written low byte first.
void TGIFGraphicControlExtension::SaveToStream(TStream& stream) {
  TGIFExtension::SaveToStream(stream);
  const TGIFGraphicControlBlock& b = ControlBlock;
  const std::uint8_t bytes[6] = {b.BlockSize,
                                 b.PackedFields,
                                 static_cast<std::uint8_t>(b.DelayTime & 0xFF),
                                 static_cast<std::uint8_t>(b.DelayTime >> 8),
                                 b.TransparentColorIndex,
                                 b.Terminator};
  stream.WriteBuffer(bytes, 6);
}

void TGIFGraphicControlExtension::LoadFromStream(TStream& stream) {
  ReadExtensionHead(stream);
  std::uint8_t bytes[6] = {};
  const std::int64_t got = stream.Read(bytes, 6);
  // Whatever part of the block is there is kept, field by field.
  if (got > 0) ControlBlock.BlockSize = bytes[0];
  if (got > 1) ControlBlock.PackedFields = bytes[1];
  // With exactly three bytes read, only the low byte of the delay is replaced: a stored 0x0105 and
  // a read 0x20 give 0x0120. A fourth byte replaces the whole word.
  if (got > 2) ControlBlock.DelayTime = static_cast<std::uint16_t>((ControlBlock.DelayTime & 0xFF00) | bytes[2]);
  if (got > 3) ControlBlock.DelayTime = Word(bytes + 2);
  if (got > 4) ControlBlock.TransparentColorIndex = bytes[4];
  if (got > 5) ControlBlock.Terminator = bytes[5];
  // A short block keeps the fields it got but warns and returns before the frame is told of
  // transparency, even if the flag bit arrived.
  if (got < 6) {
    ReportWarning(1, gifmsg::PrematureEnd);
    return;
  }
  // Transparency is only ever switched on here, never off.
  if (TransparencyOn() && HostFrame) HostFrame->SetHasTransparency(true);
}

// Bit 0 of the packed fields is the transparency flag; the frame is told of the change before the
// bit is set.
void TGIFGraphicControlExtension::SetTransparencyOn(bool flag) {
  if (HostFrame) HostFrame->SetHasTransparency(flag);
  ControlBlock.PackedFields = static_cast<std::uint8_t>(flag ? (ControlBlock.PackedFields | 0x01)
                                                             : (ControlBlock.PackedFields & ~0x01));
}

// Checked only when there is a frame and its active table is not empty. With 16 colours, index 20
// warns and becomes 0. With an empty table, any index is kept.
void TGIFGraphicControlExtension::SetTransparentIndex(std::uint8_t index) {
  if (HostFrame) {
    const int count = HostFrame->ActiveColorTable().ColorCount();
    if (count > 0 && index >= count) {
      ReportWarning(1, gifmsg::InvalidColorIndex);
      index = 0;
    }
  }
  ControlBlock.TransparentColorIndex = index;
}

// The disposal method takes bits 2 to 4 (mask 0x1C) and other bits are kept: method 2 gives 0x08
// there. The value is masked to three bits first.
void TGIFGraphicControlExtension::SetDisposalMethod(TGIFDisposal method) {
  const int bits = static_cast<int>(method) & 0x07;
  ControlBlock.PackedFields = static_cast<std::uint8_t>((ControlBlock.PackedFields & ~0x1C) | (bits << 2));
}

// --- plain text and comment ---------------------------------------------------------------------

TGIFTextExtension::TGIFTextExtension(TGIFSubImage* frame) : TGIFExtension(frame) {}

TGIFExtensionClass TGIFTextExtension::StaticClass() { return &kTextMeta; }

// Writes the 13-byte header (size byte, four little-endian words, four bytes), then the text as
// sub-blocks.
void TGIFTextExtension::SaveToStream(TStream& stream) {
  TGIFExtension::SaveToStream(stream);
  const TGIFTextBlock& t = TextBlock;
  PutByte(stream, t.BlockSize);
  PutWord(stream, t.Left);
  PutWord(stream, t.Top);
  PutWord(stream, t.Width);
  PutWord(stream, t.Height);
  const std::uint8_t tail[4] = {t.CellWidth, t.CellHeight, t.ForegroundIndex, t.BackgroundIndex};
  stream.WriteBuffer(tail, 4);
  WriteSubBlockText(stream, TextLines);
}

// Always reads 13 header bytes, whatever BlockSize says; BlockSize is only kept for writing back.
void TGIFTextExtension::LoadFromStream(TStream& stream) {
  ReadExtensionHead(stream);
  std::uint8_t b[13];
  ReadExactly(stream, b, 13);
  TextBlock.BlockSize = b[0];
  TextBlock.Left = Word(b + 1);
  TextBlock.Top = Word(b + 3);
  TextBlock.Width = Word(b + 5);
  TextBlock.Height = Word(b + 7);
  TextBlock.CellWidth = b[9];
  TextBlock.CellHeight = b[10];
  TextBlock.ForegroundIndex = b[11];
  TextBlock.BackgroundIndex = b[12];
  ReadSubBlockText(stream, TextLines);
}

TGIFCommentExtension::TGIFCommentExtension(TGIFSubImage* frame) : TGIFExtension(frame) {}

TGIFExtensionClass TGIFCommentExtension::StaticClass() { return &kCommentMeta; }

void TGIFCommentExtension::SaveToStream(TStream& stream) {
  TGIFExtension::SaveToStream(stream);
  WriteSubBlockText(stream, CommentLines);
}

void TGIFCommentExtension::LoadFromStream(TStream& stream) {
  ReadExtensionHead(stream);
  ReadSubBlockText(stream, CommentLines);
}

// --- application extensions ---------------------------------------------------------------------

TGIFApplicationExtension::TGIFApplicationExtension(TGIFSubImage* frame) : TGIFExtension(frame) {}

TGIFExtensionClass TGIFApplicationExtension::StaticClass() { return &kApplicationMeta; }

// The size byte counts the 11 identifier bytes plus any tail that was read, so a block loaded with
// size 14 is written back with 14. WriteAppData then supplies the sub-blocks and the terminator.
void TGIFApplicationExtension::SaveToStream(TStream& stream) {
  TGIFExtension::SaveToStream(stream);
  PutByte(stream, static_cast<std::uint8_t>(11 + IdentifierTail.size()));
  stream.WriteBuffer(AppIdentifier.data(), 11);
  if (!IdentifierTail.empty()) stream.WriteBuffer(IdentifierTail.data(), static_cast<std::int64_t>(IdentifierTail.size()));
  WriteAppData(stream);
}

void TGIFApplicationExtension::LoadFromStream(TStream& stream) {
  ReadExtensionHead(stream);
  std::uint8_t size = 0;
  ReadExactly(stream, &size, 1);
  // A size below 10 raises, since an identifier is always read as 11 bytes.
  if (size < 10) RaiseGIFError(gifmsg::UnsupportedAppBlockSize);
  ReadExactly(stream, AppIdentifier.data(), 11);
  IdentifierTail.clear();
  if (size == 10) {
    // A 10-byte identifier: its eleventh byte here is the first data length byte, which is read
    // again as such. Written back, the block has the standard size 11.
    stream.Seek(-1, TSeekOrigin::soCurrent);
  } else if (size > 11) {
    // The bytes beyond the standard 11 are kept verbatim: size 14 gives a 3-byte tail.
    IdentifierTail.resize(size - 11u);
    ReadExactly(stream, IdentifierTail.data(), static_cast<std::int64_t>(IdentifierTail.size()));
  }
  ReadAppData(stream);
}

// The base class keeps no data, so it writes only the terminator.
void TGIFApplicationExtension::WriteAppData(TStream& stream) { PutByte(stream, 0); }

// Skips every sub-block by its length. Reaching the end of the stream in place of a zero length
// ends the loop without an error.
void TGIFApplicationExtension::ReadAppData(TStream& stream) {
  std::uint8_t length = 0;
  while (stream.Read(&length, 1) == 1 && length != 0) SkipExactly(stream, length);
}

TGIFUnknownAppExtension::TGIFUnknownAppExtension(TGIFSubImage* frame) : TGIFApplicationExtension(frame) {}

TGIFExtensionClass TGIFUnknownAppExtension::StaticClass() { return &kUnknownAppMeta; }

// Replays the sub-blocks exactly as ReadAppData stored them, then the terminator.
void TGIFUnknownAppExtension::WriteAppData(TStream& stream) {
  for (const auto& block : RawBlocks) {
    PutByte(stream, block->BlockLength);
    if (block->BlockLength > 0) stream.WriteBuffer(block->BlockBytes.data(), block->BlockLength);
  }
  PutByte(stream, 0);
}

// Clears first, so reading twice does not append to the earlier blocks. Each length byte is
// followed by exactly that many bytes, or ReadExactly fails.
void TGIFUnknownAppExtension::ReadAppData(TStream& stream) {
  RawBlocks.clear();
  std::uint8_t length = 0;
  while (stream.Read(&length, 1) == 1 && length != 0) {
    auto block = std::make_unique<TGIFBlock>(length);
    ReadExactly(stream, block->BlockBytes.data(), length);
    RawBlocks.push_back(std::move(block));
  }
}

TGIFAppExtNSLoop::TGIFAppExtNSLoop(TGIFSubImage* frame) : TGIFApplicationExtension(frame) {
  // NETSCAPE2.0 has exactly 11 characters, so it fills the whole identifier.
  AppIdentifier = AppIdentifierOf("NETSCAPE2.0");
}

TGIFExtensionClass TGIFAppExtNSLoop::StaticClass() { return &kLoopMeta; }

// The loop sub-block is length 3, id 1, then the count low byte first: 0x0102 gives 3, 1, 0x02,
// 0x01. The buffer sub-block is written only when BufferBytes is nonzero.
void TGIFAppExtNSLoop::WriteAppData(TStream& stream) {
  const std::uint8_t loop[4] = {3, 1, static_cast<std::uint8_t>(LoopCount & 0xFF),
                                static_cast<std::uint8_t>(LoopCount >> 8)};
  stream.WriteBuffer(loop, 4);
  if (BufferBytes != 0) {
    const std::uint8_t buffer[6] = {5, 2, static_cast<std::uint8_t>(BufferBytes & 0xFF),
                                    static_cast<std::uint8_t>((BufferBytes >> 8) & 0xFF),
                                    static_cast<std::uint8_t>((BufferBytes >> 16) & 0xFF),
                                    static_cast<std::uint8_t>(BufferBytes >> 24)};
    stream.WriteBuffer(buffer, 6);
  }
  PutByte(stream, 0);
}

// The length byte counts the id byte, so the skips subtract it. A loop sub-block needs at least 3
// bytes and a buffer sub-block at least 5; extra bytes are skipped.
void TGIFAppExtNSLoop::ReadAppData(TStream& stream) {
  std::uint8_t length = 0;
  while (stream.Read(&length, 1) == 1 && length != 0) {
    std::uint8_t id = 0;
    ReadExactly(stream, &id, 1);
    // Only the low three bits name the sub-block.
    switch (id & 0x07) {
      case 1: {
        if (length < 3) RaiseGIFError(gifmsg::InvalidGIFData);
        std::uint8_t b[2];
        ReadExactly(stream, b, 2);
        LoopCount = Word(b);
        // Length 5 leaves two unread bytes after the count, which are skipped.
        SkipExactly(stream, length - 3);
        break;
      }
      case 2: {
        if (length < 5) RaiseGIFError(gifmsg::InvalidGIFData);
        std::uint8_t b[4];
        ReadExactly(stream, b, 4);
        BufferBytes = static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
                      (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
        SkipExactly(stream, length - 5);
        break;
      }
      default:
        // An unknown id is skipped as a whole: length 4 skips the three bytes after the id.
        SkipExactly(stream, length - 1);
        break;
    }
  }
}

// --- the frame's extension list -----------------------------------------------------------------

TGIFExtensionList::TGIFExtensionList(TGIFImage* owner) : TGIFList(owner) {}

TGIFExtension* TGIFExtensionList::ExtensionAt(int index) const {
  // The cast is unchecked; the list holds only extensions when it is filled by LoadFromStream.
  return static_cast<TGIFExtension*>(ItemAt(index));
}

void TGIFExtensionList::LoadFromStream(TStream& stream, TPersistent* parent) {
  // A parent that is not a frame gives null, so the extensions are built with no host frame.
  auto* frame = dynamic_cast<TGIFSubImage*>(parent);
  std::uint8_t b = 0;
  if (stream.Read(&b, 1) != 1) return;
  // The loop ends on an image separator or on 0x3B, the GIF trailer.
  while (b != ImageSeparator && b != 0x3B) {
    // A stray byte ends the list with a warning instead of an error. The seek after the loop
    // leaves that byte for the frame to read.
    if (b != ExtensionIntroducer) {
      ReportWarning(1, gifmsg::InvalidExtensionIntroducer);
      break;
    }
    TGIFExtensionClass cls = TGIFExtension::ExtensionClassAt(stream);
    if (!cls || !cls->Create) RaiseGIFError(gifmsg::UnknownExtension);
    // ExtensionClassAt returned to the label; stepping back over the introducer lets
    // ReadExtensionHead read and check both head bytes.
    stream.Seek(-1, TSeekOrigin::soCurrent);
    // Held in a unique_ptr so that a failing LoadFromStream frees the half-read extension before
    // it ever joins the list.
    std::unique_ptr<TGIFExtension> extension(cls->CreateFor(frame));
    extension->LoadFromStream(stream);
    AppendItem(extension.get());
    extension.release();  // the list owns it now
    // At the end of the stream, the function returns without stepping back, since no byte was
    // read.
    if (stream.Read(&b, 1) != 1) return;
  }
  // The byte that ended the list is the frame's to read.
  stream.Seek(-1, TSeekOrigin::soCurrent);
}

// --- registries ---------------------------------------------------------------------------------

namespace {
// Owned here and released by ReleaseExtensionRegistries (the codec's shut-down). The lock makes
// their creation on first use and their release safe from any thread; lookups take it too, as a
// later registration may change a registry.
std::mutex gRegistryLock;
std::unique_ptr<TExtensionList> gLabelRegistry;
std::unique_ptr<TAppExtensionList> gIdentifierRegistry;

// The Locked suffix means the caller must hold gRegistryLock. The registry is built on first use
// with the four standard labels.
TExtensionList& LabelRegistryLocked() {
  if (!gLabelRegistry) {
    gLabelRegistry = std::make_unique<TExtensionList>();
    gLabelRegistry->Add(ExtPlainText, TGIFTextExtension::StaticClass());
    gLabelRegistry->Add(ExtGraphicControl, TGIFGraphicControlExtension::StaticClass());
    gLabelRegistry->Add(ExtComment, TGIFCommentExtension::StaticClass());
    gLabelRegistry->Add(ExtApplication, TGIFApplicationExtension::StaticClass());
  }
  return *gLabelRegistry;
}

// Both identifiers map to the same loop class.
TAppExtensionList& IdentifierRegistryLocked() {
  if (!gIdentifierRegistry) {
    gIdentifierRegistry = std::make_unique<TAppExtensionList>();
    gIdentifierRegistry->Add(AppIdentifierOf("NETSCAPE2.0"), TGIFAppExtNSLoop::StaticClass());
    gIdentifierRegistry->Add(AppIdentifierOf("ANIMEXTS1.0"), TGIFAppExtNSLoop::StaticClass());
  }
  return *gIdentifierRegistry;
}
}  // namespace

// The search runs from the newest entry back, so a later registration of the same label overrides
// an earlier one, defaults included. Null means nothing is registered.
TGIFExtensionClass TExtensionList::Find(std::uint8_t label) const {
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
    if (it->EntryLabel == label) return it->RegisteredClass;
  return nullptr;
}

TGIFExtensionClass TAppExtensionList::Find(const TGIFAppIdentifier& identifier) const {
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
    if (it->EntryIdentifier == identifier) return it->RegisteredClass;
  return nullptr;
}

TExtensionList& LabelRegistry() {
  std::lock_guard lock(gRegistryLock);
  return LabelRegistryLocked();
}

TAppExtensionList& IdentifierRegistry() {
  std::lock_guard lock(gRegistryLock);
  return IdentifierRegistryLocked();
}

void CreateExtensionRegistries() {
  std::lock_guard lock(gRegistryLock);
  LabelRegistryLocked();
  IdentifierRegistryLocked();
}

// A lookup after the release rebuilds the registries with the defaults only, so classes registered
// before are gone.
void ReleaseExtensionRegistries() {
  std::lock_guard lock(gRegistryLock);
  gLabelRegistry.reset();
  gIdentifierRegistry.reset();
}

TGIFExtensionClass ClassOfLabel(std::uint8_t label) {
  std::lock_guard lock(gRegistryLock);
  return LabelRegistryLocked().Find(label);
}

TGIFExtensionClass ClassOfIdentifier(const TGIFAppIdentifier& identifier) {
  std::lock_guard lock(gRegistryLock);
  return IdentifierRegistryLocked().Find(identifier);
}

void RegisterLabel(std::uint8_t label, TGIFExtensionClass cls) {
  std::lock_guard lock(gRegistryLock);
  LabelRegistryLocked().Add(label, cls);
}

void RegisterIdentifier(const TGIFAppIdentifier& identifier, TGIFExtensionClass cls) {
  std::lock_guard lock(gRegistryLock);
  IdentifierRegistryLocked().Add(identifier, cls);
}

TGIFAppIdentifier AppIdentifierOf(const std::string& text) {
  TGIFAppIdentifier id{};
  // Text shorter than 11 bytes leaves the rest of the identifier zero; longer text is cut to 11.
  std::memcpy(id.data(), text.data(), text.size() < 11 ? text.size() : 11);
  return id;
}
