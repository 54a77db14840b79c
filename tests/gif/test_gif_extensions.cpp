// Extensions: their bytes as written and read, the frame invariants of the graphic control
// extension, the frame's extension list and the class registries.
#include <gtest/gtest.h>

#include <memory>

#include "gif/gif_extensions.h"
#include "gif/gif_frame.h"
#include "gif/gif_image.h"
#include "gif/gif_support.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies the characters of s byte for byte, so Text("NETSCAPE2.0") yields the eleven identifier
// bytes as they stand in a file.
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }
// Joins the parts in the order given, so expected blocks can be written as the GIF layout lists
// them.
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
// The extension introducer, the application label and a block size of 11, the identifier length
// the looping extension is written with.
const Bytes kAppHead = {0x21, 0xFF, 0x0B};

// Gives each test an image holding one frame and collects the warnings the image raises.
class Extensions : public ::testing::Test {
protected:
  void SetUp() override {
    // Every warning these tests can provoke must come with severity 1; each message is kept so a
    // test can compare the whole list.
    image.WarningHandler = [this](TPersistent*, std::uint8_t severity, const std::string& message) {
      EXPECT_EQ(severity, 1);
      warnings.push_back(message);
    };
    // The image owns the frame once it is appended, so no test deletes it. Extensions constructed
    // with this frame take it as their host.
    frame = new TGIFSubImage(&image);
    image.AppendFrame(frame);
  }
  // Runs after every test. RegistriesAnswerTheLatestEntry replaces two registry entries, and the
  // other tests read blocks with the default classes.
  void TearDown() override { ReleaseExtensionRegistries(); }

  // Rewinds to 0 so that a reader starts at the first byte; an empty b gives an empty stream.
  TMemoryStream StreamOf(const Bytes& b) {
    TMemoryStream s;
    if (!b.empty()) s.Write(b.data(), static_cast<std::int64_t>(b.size()));
    s.SetPosition(0);
    return s;
  }
  // Saves each extension of the list in list order and returns the bytes.
  Bytes Written(TGIFList& list) {
    TMemoryStream out;
    list.SaveToStream(out);
    return out.Bytes();
  }
  // Reads the bytes as the frame's extension list does; returns where the stream stands.
  std::int64_t ReadList(const Bytes& b) {
    TMemoryStream s = StreamOf(b);
    // Passing the frame makes it the host of each extension read, which ExtensionRead checks
    // through HostFrame.
    frame->FrameExtensions().LoadFromStream(s, frame);
    return s.Position();
  }

  TGIFImage image;
  TGIFSubImage* frame = nullptr;  // owned by image
  std::vector<std::string> warnings;
};

// Appending the graphic control extension makes it the frame's control extension. Its delay 0x1234
// is written little-endian as 0x34, 0x12. The looping extension with default fields writes one
// sub-block: length 3, sub-block id 1, loop count 0 in two bytes, then the 0x00 terminator.
TEST_F(Extensions, ConverterExtensionsAreWrittenAsExpected) {
  auto* loop = new TGIFAppExtNSLoop(frame);
  frame->FrameExtensions().AppendItem(loop);
  auto* control = new TGIFGraphicControlExtension(frame);
  control->SetFrameDelay(0x1234);
  frame->FrameExtensions().AppendItem(control);
  EXPECT_EQ(frame->ControlExtension(), control);
  EXPECT_EQ(Written(frame->FrameExtensions()),
            Cat({kAppHead, Text("NETSCAPE2.0"), {0x03, 0x01, 0x00, 0x00, 0x00},
                 {0x21, 0xF9, 0x04, 0x00, 0x34, 0x12, 0x00, 0x00}}));
  // The looping extension requires the 89a version.
  EXPECT_EQ(loop->RequiredVersion(), Version89a);

  // A nonzero BufferBytes adds a second sub-block after the loop sub-block, which now holds 3:
  // length 5, id 2, then 4096 as the little-endian bytes 0x00, 0x10, 0x00, 0x00.
  loop->BufferBytes = 4096;
  loop->LoopCount = 3;
  TMemoryStream out;
  loop->SaveToStream(out);
  EXPECT_EQ(out.Bytes(), Cat({kAppHead, Text("NETSCAPE2.0"),
                              {0x03, 0x01, 0x03, 0x00, 0x05, 0x02, 0x00, 0x10, 0x00, 0x00, 0x00}}));
}

// Plain text carries label 0x01 and a 12-byte block, here all zero, and each line becomes a
// sub-block of its length and bytes. In the comment, the empty second line writes no sub-block, so
// only "abc" comes before the terminator.
TEST_F(Extensions, TextAndCommentAreWrittenAsSubBlocks) {
  TGIFTextExtension text(frame);
  text.TextLines = {"hi"};
  TMemoryStream a;
  text.SaveToStream(a);
  EXPECT_EQ(a.Bytes(), Cat({{0x21, 0x01, 0x0C}, Bytes(12, 0), {0x02, 'h', 'i', 0x00}}));
  TGIFCommentExtension comment(frame);
  comment.CommentLines = {"abc", ""};
  TMemoryStream b;
  comment.SaveToStream(b);
  EXPECT_EQ(b.Bytes(), (Bytes{0x21, 0xFE, 0x03, 'a', 'b', 'c', 0x00}));
}

struct ReadCase {
  const char* name;
  Bytes input;
  // The name ClassName must report for the extension read.
  const char* className;
  Bytes writtenBack;  // empty: the input itself
  int loopCount;      // -1: not a looping extension
  // Compared only when the extension read is an application extension.
  std::string identifier;
};

class ExtensionRead : public Extensions, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ExtensionRead, ReadsTheClassAndWritesItBack) {
  const ReadCase& c = GetParam();
  // The 0x2C image separator gives the list a frame start to stop at. The expected position, one
  // byte short of the end, shows that the separator is left for the frame to read.
  const Bytes input = Cat({c.input, {0x2C}});
  EXPECT_EQ(ReadList(input), static_cast<std::int64_t>(input.size()) - 1);
  ASSERT_EQ(frame->FrameExtensions().ItemCount(), 1);
  TGIFExtension* e = frame->FrameExtensions().ExtensionAt(0);
  EXPECT_EQ(e->ClassName(), c.className);
  EXPECT_EQ(e->HostFrame, frame);
  // Only application extensions carry an identifier; for the other classes c.identifier is not
  // used.
  if (auto* app = dynamic_cast<TGIFApplicationExtension*>(e)) {
    EXPECT_EQ(std::string(app->AppIdentifier.begin(), app->AppIdentifier.end()), c.identifier);
  }
  if (c.loopCount >= 0) {
    auto* loop = dynamic_cast<TGIFAppExtNSLoop*>(e);
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->LoopCount, c.loopCount);
  }
  // With writtenBack empty, the bytes must come back exactly as read.
  EXPECT_EQ(Written(frame->FrameExtensions()), c.writtenBack.empty() ? c.input : c.writtenBack);
  // None of the readable cases may warn.
  EXPECT_TRUE(warnings.empty());
}

// Each case name becomes the test name. LongLoopSubBlock drops the trailing 0x07 of a 4-byte loop
// sub-block when writing. In Identifier9IsLoop, sub-block id 9 still reads as a loop and is
// written back with id 1. UnknownKeptRaw keeps every sub-block of an unregistered identifier.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExtensionRead,
    ::testing::Values(
        ReadCase{"AnimExts", Cat({kAppHead, Text("ANIMEXTS1.0"), {0x03, 0x01, 0x05, 0x00, 0x00}}), "TGIFAppExtNSLoop",
                 {}, 5, "ANIMEXTS1.0"},
        ReadCase{"LongLoopSubBlock", Cat({kAppHead, Text("NETSCAPE2.0"), {0x04, 0x01, 0x02, 0x00, 0x07, 0x00}}),
                 "TGIFAppExtNSLoop", Cat({kAppHead, Text("NETSCAPE2.0"), {0x03, 0x01, 0x02, 0x00, 0x00}}), 2,
                 "NETSCAPE2.0"},
        ReadCase{"Identifier9IsLoop", Cat({kAppHead, Text("NETSCAPE2.0"), {0x03, 0x09, 0x07, 0x00, 0x00}}),
                 "TGIFAppExtNSLoop", Cat({kAppHead, Text("NETSCAPE2.0"), {0x03, 0x01, 0x07, 0x00, 0x00}}), 7,
                 "NETSCAPE2.0"},
        ReadCase{"UnknownKeptRaw",
                 Cat({kAppHead, Text("XMP DataXMP"), {0x02, 0x3C, 0x3F, 0x01, 0x00, 0x03, 1, 2, 3, 0x00}}),
                 "TGIFUnknownAppExtension", {}, -1, "XMP DataXMP"},
        // Block size 10: the eleventh identifier byte is the first data length byte.
        ReadCase{"BlockSize10", Cat({{0x21, 0xFF, 0x0A}, Text("ABCDEFGHIJ"), {0x02, 0x41, 0x42, 0x00}}),
                 "TGIFUnknownAppExtension", Cat({kAppHead, Text("ABCDEFGHIJ"), {0x02, 0x02, 0x41, 0x42, 0x00}}), -1,
                 std::string("ABCDEFGHIJ\x02")},
        // Block size 12 or more: kept raw and written back as read. Written with size 11, this one
        // would read as a looping extension, and raw blocks that are no loop data not at all.
        ReadCase{"BlockSize12", Cat({{0x21, 0xFF, 0x0C}, Text("NETSCAPE2.0Z"), {0x03, 0x01, 0x00, 0x00, 0x00}}),
                 "TGIFUnknownAppExtension", {}, -1, "NETSCAPE2.0"},
        ReadCase{"BlockSize75", Cat({{0x21, 0xFF, 0x4B}, Text("NETSCAPE2.0"), Bytes(64, 'q'), {0x01, 0x01, 0x00}}),
                 "TGIFUnknownAppExtension", {}, -1, "NETSCAPE2.0"},
        ReadCase{"Comment", {0x21, 0xFE, 0x02, 'o', 'k', 0x01, '!', 0x00}, "TGIFCommentExtension", {}, -1, ""},
        ReadCase{"PlainText", Cat({{0x21, 0x01, 0x0C}, Bytes(12, 7), {0x01, 'x', 0x00}}), "TGIFTextExtension", {}, -1,
                 ""},
        ReadCase{"GraphicControl", {0x21, 0xF9, 0x04, 0x09, 0x0A, 0x00, 0x03, 0x00}, "TGIFGraphicControlExtension",
                 {}, -1, ""},
        // An undefined disposal method (7) and the reserved bits come back as they were.
        ReadCase{"GraphicControlUndefinedDisposal", {0x21, 0xF9, 0x04, 0xFD, 0x0A, 0x00, 0x03, 0x00},
                 "TGIFGraphicControlExtension", {}, -1, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// In the first control extension, packed 0x09 sets transparency (bit 0) and disposal 2 in bits 2
// to 4, with the user-input bit clear; delay 0x000A = 10 and index 3. The second extension is read
// too, and the trailer 0x3B ends the list.
TEST_F(Extensions, ReadGraphicControlSetsTheFrameState) {
  ReadList({0x21, 0xF9, 0x04, 0x09, 0x0A, 0x00, 0x03, 0x00, 0x21, 0xF9, 0x04, 0x00, 0x05, 0x00, 0x00, 0x00, 0x3B});
  ASSERT_EQ(frame->FrameExtensions().ItemCount(), 2);
  auto* first = dynamic_cast<TGIFGraphicControlExtension*>(frame->FrameExtensions().ExtensionAt(0));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(frame->ControlExtension(), first);  // the first one in file order
  EXPECT_TRUE(frame->HasTransparency());
  EXPECT_EQ(first->TransparentIndex(), 3);
  EXPECT_EQ(first->FrameDelay(), 10);
  EXPECT_EQ(first->DisposalMethod(), TGIFDisposal::ToBackground);
  EXPECT_FALSE(first->WaitsForInput());
}

struct FailCase {
  const char* name;
  Bytes input;
  const char* message;
};

class ExtensionFailure : public Extensions, public ::testing::WithParamInterface<FailCase> {};

TEST_P(ExtensionFailure, RefusesTheBlock) {
  const FailCase& c = GetParam();
  // A comment first: extensions read before the failure stay.
  const Bytes input = Cat({{0x21, 0xFE, 0x00}, c.input});
  // Each case must throw GIFException with exactly the given message; reaching the next line means
  // nothing was thrown.
  try {
    ReadList(input);
    ADD_FAILURE() << "no failure";
  } catch (const GIFException& e) {
    EXPECT_STREQ(e.what(), c.message);
  }
  // Only the leading comment is in the list: the failing block is not added, and no control
  // extension was set.
  ASSERT_EQ(frame->FrameExtensions().ItemCount(), 1);
  EXPECT_EQ(frame->ControlExtension(), nullptr);
}

// A 2-byte loop sub-block cannot hold id and count, and a 4-byte buffer sub-block cannot hold id
// and four size bytes. NoLabel, which ends right after the introducer, gives the same message as
// an unknown label. Block size 9 is refused, while 10, 12 and 75 read in ExtensionRead.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExtensionFailure,
    ::testing::Values(
        FailCase{"ShortLoopCount", Cat({kAppHead, Text("NETSCAPE2.0"), {0x02, 0x01, 0x05, 0x00}}), gifmsg::InvalidGIFData},
        FailCase{"ShortBufferSize", Cat({kAppHead, Text("NETSCAPE2.0"), {0x04, 0x02, 0, 0, 0, 0x00}}),
                 gifmsg::InvalidGIFData},
        FailCase{"UnknownLabel", {0x21, 0x02, 0x00}, gifmsg::UnknownExtension},
        FailCase{"NoLabel", {0x21}, gifmsg::UnknownExtension},
        FailCase{"AppBlockSize9", Cat({{0x21, 0xFF, 0x09}, Text("NETSCAPE"), {0x00}}), gifmsg::UnsupportedAppBlockSize},
        FailCase{"CommentCut", {0x21, 0xFE, 0x05, 'a', 'b'}, gifmsg::PrematureEnd},
        FailCase{"TextBlockCut", {0x21, 0x01, 0x0C, 0, 0, 0}, gifmsg::PrematureEnd},
        FailCase{"RawBlockCut", Cat({kAppHead, Text("XMP DataXMP"), {0x09, 1, 2}}), gifmsg::PrematureEnd},
        FailCase{"LoopFieldCut", Cat({kAppHead, Text("NETSCAPE2.0"), {0x03, 0x01, 0x05}}), gifmsg::PrematureEnd}),
    [](const auto& info) { return std::string(info.param.name); });

// Reading an extension object directly checks both header bytes: label 0xF9 where a comment is
// expected gives ExtensionLabelMismatch, and a first byte other than 0x21 gives
// InvalidExtensionIntroducer.
TEST_F(Extensions, ObjectReadOfTheWrongBlockFails) {
  TGIFCommentExtension comment(frame);
  for (auto [bytes, message] : {std::pair{Bytes{0x21, 0xF9, 0x00}, gifmsg::ExtensionLabelMismatch},
                                std::pair{Bytes{0x2C, 0xFE, 0x00}, gifmsg::InvalidExtensionIntroducer}}) {
    TMemoryStream s = StreamOf(bytes);
    try {
      comment.LoadFromStream(s);
      ADD_FAILURE();
    } catch (const GIFException& e) {
      EXPECT_STREQ(e.what(), message);
    }
  }
}

TEST_F(Extensions, ListStopsAtTheFramesBytesAndWarnsAtOthers) {
  struct Case {
    Bytes input;
    int items;
    std::int64_t position;
    bool warned;
  };
  const Bytes comment = {0x21, 0xFE, 0x00};
  // A leading 0x2C, or a 0x3B trailer after a comment, ends the list quietly at that byte. Any
  // other byte where an introducer should be, here 0x00, also ends it, with an
  // InvalidExtensionIntroducer warning and the position left before that byte: 0, or 3 after the
  // comment.
  const Case cases[] = {
      {{0x2C, 1, 2}, 0, 0, false},           {Cat({comment, {0x3B}}), 1, 3, false},
      {{0x00, 0x2C}, 0, 0, true},            {Cat({comment, {0x00, 0x2C}}), 1, 3, true},
      {Cat({comment, comment}), 2, 6, false},  // the end of the stream ends the list
      {{}, 0, 0, false},
  };
  for (const Case& c : cases) {
    // The frame is shared by all cases, so its list and the warnings are emptied before each one.
    frame->FrameExtensions().FreeAllItems();
    warnings.clear();
    EXPECT_EQ(ReadList(c.input), c.position);
    EXPECT_EQ(frame->FrameExtensions().ItemCount(), c.items);
    EXPECT_EQ(warnings, c.warned ? std::vector<std::string>{gifmsg::InvalidExtensionIntroducer}
                                 : std::vector<std::string>{});
  }
}

TEST_F(Extensions, ControlBlockCutShortWarnsAndKeepsWhatWasRead) {
  // The stream ends after the low delay byte. The read warns instead of throwing and keeps what it
  // got: block size 4, packed byte 0x01 with the transparency bit, and delay 7.
  ReadList({0x21, 0xF9, 0x04, 0x01, 0x07});
  ASSERT_EQ(frame->FrameExtensions().ItemCount(), 1);
  auto* control = frame->ControlExtension();
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(warnings, std::vector<std::string>{gifmsg::PrematureEnd});
  EXPECT_EQ(control->ControlBlock.BlockSize, 4);
  EXPECT_TRUE(control->TransparencyOn());
  EXPECT_EQ(control->FrameDelay(), 7);
  EXPECT_FALSE(frame->HasTransparency());  // only a complete block turns it on
}

// Constructing a control extension with a frame makes it that frame's control extension before it
// is appended, and the second one constructed does not replace the first.
TEST_F(Extensions, ControlExtensionInvariants) {
  auto* first = new TGIFGraphicControlExtension(frame);
  auto* second = new TGIFGraphicControlExtension(frame);
  EXPECT_EQ(frame->ControlExtension(), first);
  frame->FrameExtensions().AppendItem(first);
  frame->FrameExtensions().AppendItem(second);

  // Transparent index against the active table: no colours, then a local table of 4.
  first->SetTransparentIndex(7);
  // With no colour table the index is not checked, so 7 stays.
  EXPECT_EQ(first->TransparentIndex(), 7);
  for (TColor c : {0x000000, 0x0000FF, 0x00FF00, 0xFF0000}) frame->LocalColorTable().AppendColor(c);
  // The local table of 4 colours is now the active one, so 7 is out of range: the index becomes 0
  // and one InvalidColorIndex warning is raised.
  first->SetTransparentIndex(7);
  EXPECT_EQ(first->TransparentIndex(), 0);
  EXPECT_EQ(warnings, std::vector<std::string>{gifmsg::InvalidColorIndex});
  first->SetTransparentIndex(3);
  EXPECT_EQ(first->TransparentIndex(), 3);

  first->ControlBlock.PackedFields = 0xE2;  // reserved bits and user input set
  // Disposal sits in bits 2 to 4. 9 is stored as Keep, which sets those bits to 1 and gives 0xE0 |
  // 0x04 | 0x02 = 0xE6; the reserved bits and the user-input bit of 0xE2 are untouched.
  first->SetDisposalMethod(TGIFDisposal{9});
  EXPECT_EQ(first->DisposalMethod(), TGIFDisposal::Keep);
  EXPECT_EQ(first->ControlBlock.PackedFields, 0xE6);
  EXPECT_TRUE(first->WaitsForInput());
  // 6 shifted into bits 2 to 4 is 0x18, so the byte becomes 0xE0 | 0x18 | 0x02 = 0xFA.
  first->SetDisposalMethod(TGIFDisposal{6});  // undefined, but what a file may hold
  EXPECT_EQ(first->DisposalMethod(), TGIFDisposal{6});
  EXPECT_EQ(first->ControlBlock.PackedFields, 0xFA);

  first->SetTransparencyOn(true);
  EXPECT_TRUE(frame->HasTransparency());
  delete first;  // leaves the list, the frame's control extension and its transparency
  EXPECT_EQ(frame->FrameExtensions().ItemCount(), 1);
  EXPECT_EQ(frame->FrameExtensions().ExtensionAt(0), second);
  // The second extension is not promoted to control extension when the first one goes.
  EXPECT_EQ(frame->ControlExtension(), nullptr);
  EXPECT_FALSE(frame->HasTransparency());
  delete second;
  EXPECT_EQ(frame->FrameExtensions().ItemCount(), 0);
}

// ClassOfLabel maps an extension label to its class, and ClassOfIdentifier maps an application
// identifier. Both loop identifiers map to the looping class, and an unregistered label or
// identifier gives nullptr.
TEST_F(Extensions, RegistriesAnswerTheLatestEntry) {
  EXPECT_EQ(ClassOfLabel(0x01), TGIFTextExtension::StaticClass());
  EXPECT_EQ(ClassOfLabel(0xF9), TGIFGraphicControlExtension::StaticClass());
  EXPECT_EQ(ClassOfLabel(0xFE), TGIFCommentExtension::StaticClass());
  EXPECT_EQ(ClassOfLabel(0xFF), TGIFApplicationExtension::StaticClass());
  EXPECT_EQ(ClassOfLabel(0x02), nullptr);
  EXPECT_EQ(ClassOfIdentifier(AppIdentifierOf("NETSCAPE2.0")), TGIFAppExtNSLoop::StaticClass());
  EXPECT_EQ(ClassOfIdentifier(AppIdentifierOf("ANIMEXTS1.0")), TGIFAppExtNSLoop::StaticClass());
  EXPECT_EQ(ClassOfIdentifier(AppIdentifierOf("NETSCAPE2.1")), nullptr);
  EXPECT_TRUE(TGIFAppExtNSLoop::StaticClass()->InheritsFrom(TGIFApplicationExtension::StaticClass()));
  EXPECT_FALSE(TGIFCommentExtension::StaticClass()->InheritsFrom(TGIFApplicationExtension::StaticClass()));

  // Registering again replaces the entry, so reads that follow use the new class.
  RegisterIdentifier(AppIdentifierOf("NETSCAPE2.0"), TGIFUnknownAppExtension::StaticClass());
  RegisterLabel(0x02, TGIFCommentExtension::StaticClass());
  // The looping identifier now reads raw; label 0x02 picks the comment class, whose own reading
  // then refuses a block that is not a comment.
  try {
    ReadList(Cat({kAppHead, Text("NETSCAPE2.0"), {0x03, 0x01, 0x00, 0x00, 0x00}, {0x21, 0x02, 0x00}}));
    ADD_FAILURE();
  } catch (const GIFException& e) {
    EXPECT_STREQ(e.what(), gifmsg::ExtensionLabelMismatch);
  }
  // The first block, read raw under the new registration, stays in the list ahead of the failure.
  ASSERT_EQ(frame->FrameExtensions().ItemCount(), 1);
  EXPECT_EQ(frame->FrameExtensions().ExtensionAt(0)->ClassName(), "TGIFUnknownAppExtension");
}

// ExtensionClassAt expects the stream positioned at the label, just after the 0x21 introducer. It
// only peeks, so each call leaves the position at 0; with the full identifier it answers the
// looping class.
TEST_F(Extensions, ClassChoiceKeepsTheStreamPosition) {
  const Bytes input = Cat({Text("\xFF"), {0x0B}, Text("NETSCAPE2.0"), {0x03, 0x01, 0x00, 0x00, 0x00}});
  TMemoryStream s = StreamOf(input);
  EXPECT_EQ(TGIFExtension::ExtensionClassAt(s), TGIFAppExtNSLoop::StaticClass());
  EXPECT_EQ(s.Position(), 0);
  TMemoryStream cut = StreamOf({0xFF, 0x0B, 'N', 'E'});  // identifier cut short: the class asked
  EXPECT_EQ(TGIFExtension::ExtensionClassAt(cut), TGIFApplicationExtension::StaticClass());
  EXPECT_EQ(cut.Position(), 0);
  // A label with no block size after it gives no class at all.
  TMemoryStream none = StreamOf({0xFF});
  EXPECT_EQ(TGIFExtension::ExtensionClassAt(none), nullptr);
  EXPECT_EQ(none.Position(), 0);
}

}  // namespace
