/*
 * Tests the GIF frame: how setting bounds allocates its pixel buffer and grows the owning image's
 * logical screen, which sizes the image's Limits refuse, how pixels are addressed, and how the
 * frame writes and reads its descriptor, colour table, extensions and image data. Each test builds
 * a TGIFImage and adds frames through coretest::AddFrame or the TGIFSubImage constructor. Results
 * are checked on FrameBytes, the bytes the frame saves on its own, or with ErrorOf, compared with
 * an error message or with the empty string when no error is expected. The frame's graphic control
 * extension decides its transparency, and deleting, clearing and copying must keep the two in
 * step.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core_testutil.h"
#include "gif/gif_encoders.h"
#include "gif/gif_extensions.h"
#include "gif/gif_image.h"
#include "gif/gif_support.h"

using coretest::AddFrame;
using coretest::Bytes;
using coretest::ErrorOf;
using coretest::StreamOf;

namespace {

// Saves the frame alone, starting with its extensions or its descriptor rather than a file header;
// a frame with no content gives no bytes.
Bytes FrameBytes(TGIFSubImage& frame) {
  TMemoryStream s;
  frame.SaveToStream(s);
  return s.Bytes();
}

// Builds the 10-byte image descriptor: separator 0x2C, then left, top, width and height as two
// little-endian bytes each, then the packed flags.
Bytes Descriptor(int left, int top, int width, int height, std::uint8_t flags) {
  return {0x2C, std::uint8_t(left), std::uint8_t(left >> 8), std::uint8_t(top), std::uint8_t(top >> 8),
          std::uint8_t(width), std::uint8_t(width >> 8), std::uint8_t(height), std::uint8_t(height >> 8), flags};
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

}  // namespace

// A new frame has no pixel buffer, so any scanline access is refused, and it writes nothing at
// all; MaskPending starts true.
TEST(GifFrame, NewFrameIsEmpty) {
  TGIFImage image;
  TGIFSubImage frame(&image);
  EXPECT_TRUE(frame.IsEmpty());
  EXPECT_EQ(frame.Descriptor().Separator, 0x2C);
  EXPECT_EQ(frame.PixelDataSize(), 0);
  EXPECT_TRUE(frame.MaskPending());
  EXPECT_FALSE(frame.HasTransparency());
  EXPECT_EQ(frame.ControlExtension(), nullptr);
  EXPECT_TRUE(FrameBytes(frame).empty());
  EXPECT_EQ(ErrorOf([&] { frame.ScanlineAt(0); }), "Invalid pixel coordinates");
  EXPECT_EQ(frame.RequiredVersion(), Version87a);
}

// The first sizes set on an image that has no screen size grow the screen to fit, with no warning.
TEST(GifFrame, BoundsAllocateAndGrowTheScreen) {
  TGIFImage image;
  std::vector<std::string> warnings;
  coretest::CollectWarnings(image, warnings);
  TGIFSubImage frame(&image);
  frame.SetFrameWidth(4);
  frame.SetFrameHeight(3);
  EXPECT_EQ(frame.PixelDataSize(), 12);
  EXPECT_EQ(Bytes(frame.PixelData(), frame.PixelData() + 12), Bytes(12, 0));
  EXPECT_EQ(image.Width(), 4);
  EXPECT_EQ(image.Height(), 3);
  EXPECT_TRUE(warnings.empty());

  frame.PixelData()[5] = 9;
  frame.SetFrameBounds(0, 0, 4, 3);  // the same size keeps the pixels
  EXPECT_EQ(frame.PixelData()[5], 9);
  // A new width reallocates and zeroes the buffer: 6x3 gives 18 zero bytes, and the 9 at index 5
  // is gone.
  frame.SetFrameWidth(6);
  EXPECT_EQ(frame.PixelDataSize(), 18);
  EXPECT_EQ(Bytes(frame.PixelData(), frame.PixelData() + 18), Bytes(18, 0));
  EXPECT_EQ(frame.FrameRect(), Rect(0, 0, 6, 3));

  // Growing a screen that had a size warns, in this order.
  warnings.clear();
  TGIFImage wide;
  wide.SetScreenWidth(25);
  wide.SetScreenHeight(50);
  coretest::CollectWarnings(wide, warnings);
  TGIFSubImage far(&wide);
  // Left 10 plus width 20 reaches 30, past the 25-wide screen: two warnings, and the screen widens
  // to 30. Height 5 fits in 50.
  far.SetFrameBounds(10, 0, 20, 5);
  EXPECT_EQ(warnings, (std::vector<std::string>{"Image width too small for contained frames",
                                                "Image exceeds Logical Screen size"}));
  EXPECT_EQ(wide.Width(), 30);
  EXPECT_EQ(wide.Height(), 50);  // the screen never shrinks here
}

TEST(GifFrame, BoundsOutsideTheFormatAreRefused) {
  TGIFImage image;
  TGIFSubImage frame(&image);
  // Each case leaves the 16-bit range: width 65536, a negative height, left 65535 plus width 1 =
  // 65536, top 60000 plus height 6000 = 66000. After each refusal neither the frame nor the screen
  // has taken a size.
  const std::array<int, 4> cases[] = {{0, 0, 65536, 1}, {0, 0, 1, -1}, {65535, 0, 1, 1}, {0, 60000, 1, 6000}};
  for (auto [l, t, w, h] : cases) {
    EXPECT_EQ(ErrorOf([&] { frame.SetFrameBounds(l, t, w, h); }), "Invalid image dimensions") << l << " " << w;
    EXPECT_EQ(frame.FrameWidth(), 0);
    EXPECT_EQ(image.Width(), 0);
  }
  // A size the format allows but no sane buffer holds.
  EXPECT_EQ(ErrorOf([&] { frame.SetFrameBounds(0, 0, 65535, 65535); }), "Image data exceeds the size limit");
  EXPECT_EQ(frame.FrameWidth(), 0);
  // The screen setters are range-checked as well.
  EXPECT_EQ(ErrorOf([&] { image.SetScreenWidth(70000); }), "Invalid image dimensions");
}

// A caller that reads untrusted data lowers the image's limits; every place that takes a size in
// (setters, the header and descriptor read from a file, each pixel buffer) obeys them with the
// messages of the defaults.
TEST(GifFrame, LimitsAreTheImagesOwn) {
  EXPECT_EQ(TGIFImage().Limits.MaxFrameDimension, 65535);
  EXPECT_EQ(TGIFImage().Limits.MaxFramePixels, std::int64_t(1) << 28);
  EXPECT_EQ(TGIFImage().Limits.MaxImagePixelBytes, std::int64_t(1) << 30);

  // Dimension and edge limit 100, frame pixel limit 1000, and a limit of 1500 pixel bytes for the
  // image as a whole.
  const TGIFLimits tight{100, 1000, 1500};
  const auto withLimits = [&tight](TGIFImage& image) -> TGIFImage& {
    image.Limits = tight;
    return image;
  };
  // 1x1 screen with a two-colour table, then the given descriptor and two zero pixels' data.
  const auto file = [](int screenWidth, int width, int height) {
    return Concat({{'G', 'I', 'F', '8', '9', 'a', std::uint8_t(screenWidth), std::uint8_t(screenWidth >> 8), 1, 0,
                    0x80, 0, 0, 0, 0, 0, 255, 255, 255},
                   Descriptor(0, 0, width, height, 0), {0x02, 0x02, 0x84, 0x51, 0x00, 0x3B}});
  };
  // Worked limits: 'edge' and 'right edge' (60 + 41) both reach 101. 'pixels' is 100 x 11 = 1100 >
  // 1000. 'image budget' adds two 30 x 30 frames of 900 pixels each: each fits alone, but together
  // they make 1800 > 1500. The read cases put the same sizes into a file's screen descriptor or
  // image descriptor.
  struct Case {
    const char* name;
    std::function<void(TGIFImage&)> act;
    const char* error;
  } cases[] = {
      {"edge", [](TGIFImage& i) { TGIFSubImage(&i).SetFrameBounds(0, 0, 101, 1); }, "Invalid image dimensions"},
      {"right edge", [](TGIFImage& i) { TGIFSubImage(&i).SetFrameBounds(60, 0, 41, 1); }, "Invalid image dimensions"},
      {"screen", [](TGIFImage& i) { i.SetScreenHeight(101); }, "Invalid image dimensions"},
      {"pixels", [](TGIFImage& i) { TGIFSubImage(&i).SetFrameBounds(0, 0, 100, 11); }, "Image data exceeds the size limit"},
      {"image budget",
       [](TGIFImage& i) {
         AddFrame(i, 0, 0, 30, 30, Bytes(900, 0));
         AddFrame(i, 0, 0, 30, 30, Bytes(900, 0));
       },
       "Image data exceeds the size limit"},
      {"screen read", [&](TGIFImage& i) { auto s = StreamOf(file(101, 1, 1)); i.LoadFromStream(s); }, "Invalid image dimensions"},
      {"frame edge read", [&](TGIFImage& i) { auto s = StreamOf(file(1, 1, 101)); i.LoadFromStream(s); }, "Invalid image dimensions"},
      {"frame pixels read", [&](TGIFImage& i) { auto s = StreamOf(file(1, 100, 11)); i.LoadFromStream(s); },
       "Image data exceeds the size limit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGIFImage image;
    EXPECT_EQ(ErrorOf([&] { c.act(withLimits(image)); }), c.error);
    TGIFImage plain;
    // The same action on an image with default limits must succeed, so each error comes from the
    // tightened limits alone.
    EXPECT_EQ(ErrorOf([&] { c.act(plain); }), "");
  }

  // Copying another image's content keeps the target's own limits, and its check.
  TGIFImage loose, guarded;
  // 40 x 40 = 1600 pixels: within loose's defaults but over guarded's 1000.
  AddFrame(loose, 0, 0, 40, 40, Bytes(1600, 0));
  withLimits(guarded);
  // The copy is refused and guarded keeps its own limit rather than taking loose's.
  EXPECT_EQ(ErrorOf([&] { guarded.Assign(&loose); }), "Image data exceeds the size limit");
  EXPECT_EQ(guarded.Limits.MaxFramePixels, 1000);
}

TEST(GifFrame, PixelAccessChecksCoordinates) {
  TGIFImage image;
  TGIFSubImage* frame = AddFrame(image, 0, 0, 3, 2, {1, 2, 3, 4, 5, 6});
  // Pixels are stored row by row: (2, 1) is index 1 x 3 + 2 = 5, value 6, and row 1 starts with 4.
  EXPECT_EQ(frame->PixelAt(2, 1), 6);
  EXPECT_EQ(frame->ScanlineAt(1)[0], 4);
  const std::pair<int, int> bad[] = {{3, 0}, {-1, 0}, {0, 2}, {0, -1}};
  for (auto [x, y] : bad) EXPECT_EQ(ErrorOf([&] { frame->PixelAt(x, y); }), "Invalid pixel coordinates");
  EXPECT_EQ(frame->FrameBound(0), 0);
  EXPECT_EQ(frame->FrameBound(3), 3);
  frame->SetFrameBound(7, 99);  // any other index does nothing
  EXPECT_EQ(frame->FrameWidth(), 3);
}

TEST(GifFrame, DescriptorFlagsAsWritten) {
  struct Case {
    const char* name;
    int localColors;
    bool sorted;
    std::uint8_t flagsBefore;
    std::uint8_t flagsWritten;
    std::size_t tableBytes;
  } cases[] = {
      {"3 colours", 3, false, 0x00, 0x81, 12},
      {"3 colours sorted", 3, true, 0x00, 0xA1, 12},
      {"interlaced with table", 3, false, 0x40, 0xC1, 12},
      {"empty table, all bits set", 0, false, 0xE7, 0x40, 0},
      {"reserved bits kept", 0, false, 0x18, 0x18, 0},
      {"256 colours", 256, false, 0x00, 0x87, 768},
  };
  // Three colours pad to a 4-entry table (size field 1, 12 bytes) and 256 give size field 7 (768
  // bytes); the table bit is 0x80, sorted 0x20 and interlace 0x40. Flags set beforehand are
  // recomputed on save: 0xE7 with no local table keeps only interlace, while the reserved bits
  // 0x18 survive.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGIFImage image;
    // With no local colours the frame relies on a one-colour global table.
    if (c.localColors == 0) image.GlobalColorTable().AppendColor(clBlack);
    std::vector<TColor> colors;
    for (int i = 0; i < c.localColors; ++i) colors.push_back(i);
    Bytes pixels(16, 0);
    if (c.sorted) pixels[0] = 1;
    TGIFSubImage* frame = AddFrame(image, 0, 0, 4, 4, pixels, colors);
    if (c.sorted) {
      ASSERT_TRUE(frame->LocalColorTable().SortByUsage());
    }
    frame->Descriptor().DescriptorFlags = c.flagsBefore;
    const Bytes bytes = FrameBytes(*frame);
    // The first nine bytes match the descriptor with the frame's bounds. The tenth, the flags, is
    // compared on its own, both as written and as the frame reports it afterwards.
    ASSERT_GT(bytes.size(), 10 + c.tableBytes);
    const Bytes head = Descriptor(0, 0, 4, 4, 0);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 9), Bytes(head.begin(), head.begin() + 9));
    EXPECT_EQ(bytes[9], c.flagsWritten);
    EXPECT_EQ(frame->DescriptorFlags(), c.flagsWritten);
    // Only the sorted table needs the 89a version.
    EXPECT_EQ(frame->RequiredVersion(), c.sorted ? Version89a : Version87a);
  }
}

TEST(GifFrame, ImageDataThroughEitherEncoder) {
  struct Case {
    const char* name;
    TGIFCodecKind codec;
    int width, height, colors;
    Bytes pixels;
    Bytes data;
  } cases[] = {
      {"LZW 2x2 of 0", CodecLZW, 2, 2, 2, Bytes(4, 0), {0x02, 0x02, 0x84, 0x51, 0x00}},
      {"run-length 10x1 of 3", CodecRLE, 10, 1, 4, Bytes(10, 3), {0x02, 0x03, 0x9C, 0x8F, 0x05, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGIFImage image;
    // CodecKind on the image picks the encoder for the frame's data.
    image.CodecKind = c.codec;
    std::vector<TColor> colors;
    for (int i = 0; i < c.colors; ++i) colors.push_back(i * 0x111111);
    TGIFSubImage* frame = AddFrame(image, 0, 0, c.width, c.height, c.pixels, colors);
    const Bytes bytes = FrameBytes(*frame);
    // The local table takes 3 bytes per entry, with entries padded to a power of two; the image
    // data follow it after the 10-byte descriptor.
    const std::size_t tableBytes = std::size_t(3) << BitsForColors(c.colors);
    ASSERT_EQ(bytes.size(), 10 + tableBytes + c.data.size());
    EXPECT_EQ(Bytes(bytes.begin() + 10 + std::ptrdiff_t(tableBytes), bytes.end()), c.data);
  }
}

TEST(GifFrame, PixelLimitComesFromTheTables) {
  {  // Without a local table the limit is 2^bits of the image, not the global table's count.
    TGIFImage image;
    for (int i = 0; i < 3; ++i) image.GlobalColorTable().AppendColor(i);
    // Three global colours take 2 bits, a 4-entry table: pixel 3 can be written, 4 cannot.
    TGIFSubImage* frame = AddFrame(image, 0, 0, 2, 1, {3, 0});
    EXPECT_NO_THROW(FrameBytes(*frame));
    frame->PixelData()[0] = 4;
    EXPECT_EQ(ErrorOf([&] { FrameBytes(*frame); }), "Color not in color table");
  }
  {  // A local table limits to its count.
    TGIFImage image;
    // A local table of 3: pixel 2 can be written, 3 cannot, even though the written table is
    // padded to 4 entries.
    TGIFSubImage* frame = AddFrame(image, 0, 0, 2, 1, {2, 0}, {1, 2, 3});
    EXPECT_NO_THROW(FrameBytes(*frame));
    frame->PixelData()[1] = 3;
    EXPECT_EQ(ErrorOf([&] { FrameBytes(*frame); }), "Color not in color table");
  }
  {  // No table at all: only pixel 0 can be written.
    TGIFImage image;
    TGIFSubImage* frame = AddFrame(image, 0, 0, 2, 1, {0, 0});
    EXPECT_NO_THROW(FrameBytes(*frame));
    frame->PixelData()[1] = 1;
    EXPECT_EQ(ErrorOf([&] { FrameBytes(*frame); }), "Color not in color table");
  }
}

// A frame without extensions needs only 87a, and the looping extension raises that. Extensions are
// written in list order, all before the 0x2C descriptor.
TEST(GifFrame, ExtensionsComeFirstAndNeed89a) {
  TGIFImage image;
  TGIFSubImage* frame = AddFrame(image, 0, 0, 2, 2, Bytes(4, 0), {0, 1});
  EXPECT_EQ(frame->RequiredVersion(), Version87a);
  auto* loop = new TGIFAppExtNSLoop(frame);
  frame->FrameExtensions().AppendItem(loop);
  auto* control = new TGIFGraphicControlExtension(frame);
  control->SetFrameDelay(0x1234);
  frame->FrameExtensions().AppendItem(control);
  EXPECT_EQ(frame->ControlExtension(), control);
  EXPECT_EQ(frame->RequiredVersion(), Version89a);
  const Bytes bytes = FrameBytes(*frame);
  const Bytes expected = {0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 0x03, 0x01, 0x00,
                          0x00, 0x00, 0x21, 0xF9, 0x04, 0x00, 0x34, 0x12, 0x00, 0x00, 0x2C};
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + std::ptrdiff_t(expected.size())), expected);
}

TEST(GifFrame, TransparencyFollowsTheControlExtension) {
  TGIFImage image;
  TGIFSubImage* frame = AddFrame(image, 0, 0, 2, 2, Bytes(4, 0), {0, 1, 2});
  frame->SetHasTransparency(true);
  EXPECT_FALSE(frame->HasTransparency());  // nothing names the index
  EXPECT_EQ(frame->TransparentIndexOrZero(), 0);
  auto* control = new TGIFGraphicControlExtension(frame);
  frame->FrameExtensions().AppendItem(control);
  // 2 is within the 3-colour local table, so the index is kept.
  control->SetTransparentIndex(2);
  control->SetTransparencyOn(true);
  EXPECT_TRUE(frame->HasTransparency());
  EXPECT_EQ(frame->TransparentIndexOrZero(), 2);
  // Deleting the extension removes it from the frame's list and clears the control extension, and
  // the transparency goes with it.
  delete control;
  EXPECT_EQ(frame->ControlExtension(), nullptr);
  EXPECT_EQ(frame->FrameExtensions().ItemCount(), 0);
  EXPECT_FALSE(frame->HasTransparency());
}

TEST(GifFrame, ClearFrameKeepsThePosition) {
  TGIFImage image;
  TGIFSubImage* frame = AddFrame(image, 3, 4, 2, 2, Bytes(4, 1), {0, 1});
  frame->FrameExtensions().AppendItem(new TGIFAppExtNSLoop(frame));
  frame->FrameExtensions().AppendItem(new TGIFGraphicControlExtension(frame));
  frame->SetInterlaced(true);
  // ClearFrame drops the size, pixels, extensions and local table, but keeps left 3, top 4 and the
  // interlace flag.
  frame->ClearFrame();
  EXPECT_EQ(frame->FrameLeft(), 3);
  EXPECT_EQ(frame->FrameTop(), 4);
  EXPECT_EQ(frame->FrameWidth(), 0);
  EXPECT_EQ(frame->FrameHeight(), 0);
  EXPECT_TRUE(frame->IsInterlaced());
  EXPECT_EQ(frame->FrameExtensions().ItemCount(), 0);
  EXPECT_EQ(frame->ControlExtension(), nullptr);
  EXPECT_EQ(frame->LocalColorTable().ColorCount(), 0);
  EXPECT_TRUE(frame->IsEmpty());
}

// Each case reads into a frame on a 5x4 screen. A descriptor width of 0 gives the frame the
// screen's 5x4, the height of 2 included, with one warning. When only extensions are read the
// frame stays empty, and reading stops before the trailer at 8 or at the end of the stream.
TEST(GifFrame, ReadingEdgeCases) {
  const Bytes lzw2x2 = {0x02, 0x02, 0x84, 0x51, 0x00};
  const Bytes table2 = {10, 20, 30, 40, 50, 60};
  const Bytes control = {0x21, 0xF9, 0x04, 0x01, 0x05, 0x00, 0x01, 0x00};  // transparent index 1
  struct Case {
    const char* name;
    Bytes bytes;
    bool empty;
    int width, height;
    int extensions;
    std::vector<std::string> warnings;
    std::int64_t endsAt;  // -1: at the end of the stream
    std::string error;
  } cases[] = {
      {"plain frame", Concat({Descriptor(1, 2, 2, 2, 0x80), table2, lzw2x2}), false, 2, 2, 0, {}, -1, ""},
      {"zero width takes the screen", Concat({Descriptor(0, 0, 0, 2, 0x80), table2, lzw2x2}), false, 5, 4, 0,
       {"Image exceeds Logical Screen size"}, -1, ""},
      {"extensions, then the trailer", Concat({control, {0x3B}}), true, 0, 0, 1, {}, 8, ""},
      {"extensions, then the end", control, true, 0, 0, 1, {}, -1, ""},
      {"descriptor cut short", Concat({Descriptor(0, 0, 2, 2, 0)}), true, 0, 0, 0, {}, -1, ""},
      {"table cut short", Concat({Descriptor(0, 0, 2, 2, 0x80), Bytes{1, 2, 3}}), true, 2, 2, 0, {}, -1,
       "Premature end of data"},
  };
  // The descriptor is cut to 7 of its 10 bytes, which is an error, as is a table given 3 of its 6
  // bytes.
  cases[4].bytes.resize(7);
  cases[4].error = "Premature end of data";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGIFImage image;
    image.SetScreenWidth(5);
    image.SetScreenHeight(4);
    std::vector<std::string> warnings;
    coretest::CollectWarnings(image, warnings);
    TGIFSubImage frame(&image);
    TMemoryStream s = StreamOf(c.bytes);
    EXPECT_EQ(ErrorOf([&] { frame.LoadFromStream(s); }), c.error);
    // Cases that fail are checked only on their message.
    if (!c.error.empty()) continue;
    EXPECT_EQ(frame.IsEmpty(), c.empty);
    EXPECT_EQ(frame.FrameWidth(), c.width);
    EXPECT_EQ(frame.FrameHeight(), c.height);
    EXPECT_EQ(frame.FrameExtensions().ItemCount(), c.extensions);
    EXPECT_EQ(warnings, c.warnings);
    EXPECT_EQ(s.Position(), c.endsAt < 0 ? s.Size() : c.endsAt);
  }
}

TEST(GifFrame, DataEndingEarlyLeaveTheTransparentIndex) {
  // A 4x1 frame whose data end after the clear code and one pixel; the control extension names 1
  // as transparent, so the pixels not reached are 1.
  const Bytes bytes = Concat({{0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x01, 0x00}, Descriptor(0, 0, 4, 1, 0x80),
                              {0, 0, 0, 255, 255, 255}, {0x02, 0x01, 0x04, 0x00}});
  TGIFImage image;
  TGIFSubImage frame(&image);
  TMemoryStream s = StreamOf(bytes);
  frame.LoadFromStream(s);
  // Packed byte 0x01 in the control extension turns transparency on with index 1, and the frame's
  // transparency follows it.
  ASSERT_TRUE(frame.HasTransparency());
  ASSERT_EQ(frame.PixelDataSize(), 4);
  // Only pixel 0 is decoded; the three pixels not reached are compared.
  EXPECT_EQ(Bytes(frame.PixelData() + 1, frame.PixelData() + 4), Bytes(3, 1));
}

TEST(GifFrame, FramesBeyondTheScreenAreKeptAsRead) {
  TGIFImage source;
  source.GlobalColorTable().AppendColor(clBlack);
  source.GlobalColorTable().AppendColor(clWhite);
  AddFrame(source, 0, 0, 4, 4, Bytes(16, 1));
  TMemoryStream s;
  source.SaveToStream(s);
  Bytes bytes = s.Bytes();
  // Make the frame reach beyond a 3x3 screen at (2, 1).
  bytes[6] = 3;
  bytes[8] = 3;
  // The 13 bytes of signature and screen descriptor plus a 2-colour global table of 6 bytes put
  // the image descriptor at 19; offsets +1 and +3 are the low bytes of left and top.
  const std::size_t descriptor = 13 + 6;
  ASSERT_EQ(bytes[descriptor], 0x2C);
  bytes[descriptor + 1] = 2;
  bytes[descriptor + 3] = 1;
  TGIFImage image;
  std::vector<std::string> warnings;
  coretest::CollectWarnings(image, warnings);
  TMemoryStream in = StreamOf(bytes);
  image.LoadFromStream(in);
  ASSERT_EQ(image.FrameList().ItemCount(), 1);
  EXPECT_EQ(image.Width(), 3);
  EXPECT_EQ(image.Height(), 3);
  // FrameRect holds left, top, right and bottom: (2, 1) plus 4x4 gives (6, 5).
  EXPECT_EQ(image.FrameList().FrameAt(0)->FrameRect(), Rect(2, 1, 6, 5));
  // Unlike SetFrameBounds, reading a frame that reaches past the screen neither warns nor widens
  // the screen.
  EXPECT_TRUE(warnings.empty());
  // And it is written back as it was read.
  TMemoryStream out;
  image.SaveToStream(out);
  EXPECT_EQ(out.Bytes(), bytes);
}

TEST(GifFrame, CopyOwnsItsOwnExtensions) {
  TGIFImage image;
  TGIFSubImage* source = AddFrame(image, 1, 2, 2, 2, {0, 1, 1, 0}, {clRed, clBlue});
  auto* loop = new TGIFAppExtNSLoop(source);
  loop->LoopCount = 3;
  source->FrameExtensions().AppendItem(loop);
  auto* control = new TGIFGraphicControlExtension(source);
  source->FrameExtensions().AppendItem(control);
  control->SetTransparentIndex(1);
  control->SetTransparencyOn(true);
  control->SetFrameDelay(7);
  source->SetInterlaced(true);

  TGIFSubImage copy(&image);
  // AssignFrom copies bounds, interlace, pixels, local table and extensions. The extensions are
  // new objects holding the same values, so the copy writes the same bytes.
  copy.AssignFrom(source);
  EXPECT_EQ(copy.FrameRect(), source->FrameRect());
  EXPECT_TRUE(copy.IsInterlaced());
  EXPECT_EQ(Bytes(copy.PixelData(), copy.PixelData() + 4), (Bytes{0, 1, 1, 0}));
  EXPECT_EQ(copy.LocalColorTable().ColorAt(1), clBlue);
  ASSERT_EQ(copy.FrameExtensions().ItemCount(), 2);
  EXPECT_NE(copy.FrameExtensions().ItemAt(0), loop);
  EXPECT_EQ(static_cast<TGIFAppExtNSLoop*>(copy.FrameExtensions().ItemAt(0))->LoopCount, 3);
  ASSERT_NE(copy.ControlExtension(), nullptr);
  EXPECT_NE(copy.ControlExtension(), control);
  EXPECT_EQ(copy.ControlExtension()->FrameDelay(), 7);
  EXPECT_TRUE(copy.HasTransparency());
  EXPECT_EQ(FrameBytes(copy), FrameBytes(*source));

  copy.AssignFrom(&copy);  // itself: nothing happens
  EXPECT_EQ(copy.FrameExtensions().ItemCount(), 2);
  copy.AssignFrom(nullptr);  // none: empties the frame
  EXPECT_TRUE(copy.IsEmpty());
  EXPECT_EQ(copy.FrameExtensions().ItemCount(), 0);
}

TEST(GifFrame, PaletteIsCachedAndDropped) {
  TGIFImage image;
  TGIFSubImage* frame = AddFrame(image, 0, 0, 1, 1, {0}, {clRed, clLime});
  // The first call builds a palette handle from the 2 local colours; the second call returns the
  // same cached handle.
  const HPALETTE p = frame->GetFramePalette();
  ASSERT_NE(p, 0u);
  EXPECT_EQ(PaletteEntries(p).size(), 2u);
  EXPECT_EQ(frame->GetFramePalette(), p);
  frame->SetFramePalette(p);  // the same handle: nothing happens
  EXPECT_TRUE(IsPaletteHandle(p));
  // Setting 0 drops the cached handle, which then no longer names a palette.
  frame->SetFramePalette(0);
  EXPECT_FALSE(IsPaletteHandle(p));

  // A frame on the global table takes the image's palette, which the image keeps.
  image.GlobalColorTable().AppendColor(clWhite);
  // With no local colours, the palette returned is the one the image keeps.
  TGIFSubImage* onGlobal = AddFrame(image, 0, 0, 1, 1, {0});
  EXPECT_EQ(onGlobal->GetFramePalette(), image.ImagePalette());
}
