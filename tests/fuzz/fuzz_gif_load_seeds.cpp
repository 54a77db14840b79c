// Seed inputs for fuzz_gif_load: files our own writer makes (every extension kind, both coders,
// interlace, local and global tables) and byte-built files that sit on the edges of the format (cut
// short, damaged codes, odd block sizes, padding, huge sizes without data).
#include "fuzz_seeds.h"

#include <memory>
#include <random>

#include "gif/gif_encoders.h"
#include "gif/gif_extensions.h"
#include "gif/gif_frame.h"
#include "gif/gif_image.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the image with its own encoder; an exception from SaveToStream is not caught here and
// leaves FuzzSeeds.
Bytes Save(TGIFImage& image) {
  TMemoryStream out;
  image.SaveToStream(out);
  return out.Bytes();
}

// Adds a w x h frame at (left, top); colors must be positive, since every index is taken modulo
// it, and it sets the local table's size only when local is set.
TGIFSubImage* AddFrame(TGIFImage& image, int left, int top, int w, int h, int colors, bool local, bool interlaced,
                       std::uint32_t seed) {
  auto* frame = new TGIFSubImage(&image);
  frame->SetFrameBounds(left, top, w, h);
  if (local)
    for (int i = 0; i < colors; ++i) frame->LocalColorTable().AppendColor(static_cast<TColor>(i * 0x010305));
  frame->SetInterlaced(interlaced);
  std::mt19937 rng(seed);
  std::uint8_t* px = frame->PixelData();
  // Index i gets i / 5 when i % 7 is below 4, else a draw from a generator started at seed, so
  // runs mix with noise and every build gives the same bytes: i 0 to 7 give 0, 0, 0, 0, three
  // draws, then 1.
  for (int i = 0; i < w * h; ++i)
    px[i] = static_cast<std::uint8_t>((i % 7 < 4 ? (i / 5) : rng()) % static_cast<unsigned>(colors));
  image.AppendFrame(frame);
  return frame;
}

// Low byte first, as every GIF word is stored.
void Put16(Bytes& b, int v) {
  b.push_back(static_cast<std::uint8_t>(v & 0xFF));
  b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

// Header and screen with a global table of 2^bits entries (none for bits 0).
Bytes Header(int w, int h, int bits, const char* version = "89a") {
  Bytes b = {'G', 'I', 'F', static_cast<std::uint8_t>(version[0]), static_cast<std::uint8_t>(version[1]),
             static_cast<std::uint8_t>(version[2])};
  Put16(b, w);
  Put16(b, h);
  // Packed screen flags: 0x80 marks a global table, and bits - 1 fills both the colour resolution
  // and the table size fields, so bits 1 gives 0x80 and bits 8 gives 0xF7; background index and
  // aspect byte stay zero.
  b.push_back(bits > 0 ? static_cast<std::uint8_t>(0x80 | ((bits - 1) << 4) | (bits - 1)) : 0);
  b.push_back(0);
  b.push_back(0);
  // Entries are i, i*3 wrapping at 256, and 0; version must hold at least three characters.
  for (int i = 0; bits > 0 && i < (1 << bits); ++i) b.insert(b.end(), {std::uint8_t(i), std::uint8_t(i * 3), 0});
  return b;
}

// Separator 0x2C, position and size as words, then the flag byte: 0x80 for a local table and 0x40
// for interlace, as the seeds below use them.
Bytes Descriptor(int l, int t, int w, int h, std::uint8_t flags) {
  Bytes b = {0x2C};
  Put16(b, l);
  Put16(b, t);
  Put16(b, w);
  Put16(b, h);
  b.push_back(flags);
  return b;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

}  // namespace

std::vector<TFuzzSeed> FuzzSeeds() {
  std::vector<TFuzzSeed> seeds;

  // Files our writer makes.
  for (int variant = 0; variant < 6; ++variant) {
    // Even variants use the LZW coder and odd ones the run-length coder; colours go 2, 2, 16, 16,
    // 256, 256. The seed test takes the coder from the digit after "written-" in the name, so name
    // and coder must stay in step.
    TGIFImage image;
    image.CodecKind = variant % 2 == 0 ? CodecLZW : CodecRLE;
    const int colors = variant < 2 ? 2 : variant < 4 ? 16 : 256;
    for (int i = 0; i < colors; ++i) image.GlobalColorTable().AppendColor(static_cast<TColor>(i * 0x030201));
    TGIFSubImage* first = AddFrame(image, 0, 0, 24, 17, colors, false, variant == 3, 1);
    // From variant 2 the first frame carries loop and control extensions and an offset second
    // frame follows; in variant 4 that frame has its own 5-colour table and transparency is on for
    // index 1.
    if (variant >= 2) {
      auto* loop = new TGIFAppExtNSLoop(first);
      loop->LoopCount = static_cast<std::uint16_t>(variant);
      loop->BufferBytes = variant == 5 ? 4096u : 0u;
      first->FrameExtensions().AppendItem(loop);
      auto* control = new TGIFGraphicControlExtension(first);
      control->SetFrameDelay(10);
      control->SetTransparencyOn(variant == 4);
      control->SetTransparentIndex(1);
      first->FrameExtensions().AppendItem(control);
      AddFrame(image, 3, 2, 9, 11, variant == 4 ? 5 : colors, variant == 4, variant % 2 == 1, 2);
    }
    // Only variant 5 sets a loop buffer size and adds a third frame with a comment line longer
    // than one 255-byte sub-block holds, a plain-text extension and an application extension held
    // as raw blocks.
    if (variant == 5) {
      TGIFSubImage* last = AddFrame(image, 1, 1, 5, 4, 4, true, false, 3);
      auto* comment = new TGIFCommentExtension(last);
      comment->CommentLines = {"seed", std::string(300, 'c')};
      last->FrameExtensions().AppendItem(comment);
      auto* text = new TGIFTextExtension(last);
      text->TextLines = {"plain text"};
      last->FrameExtensions().AppendItem(text);
      auto* raw = new TGIFUnknownAppExtension(last);
      raw->AppIdentifier = AppIdentifierOf("XMP DataXMP");
      raw->RawBlocks.push_back(std::make_unique<TGIFBlock>(4));
      last->FrameExtensions().AppendItem(raw);
    }
    seeds.emplace_back("written-" + std::to_string(variant), Save(image));
  }

  // Byte-built edges. 2x2 of zeros as image data: 02 02 84 51 00.
  const Bytes data = {0x02, 0x02, 0x84, 0x51, 0x00};
  // Header 13 bytes, global table 6, descriptor 10, data 5, trailer 1: 35 bytes in all.
  const Bytes plain = Cat({Header(2, 2, 1), Descriptor(0, 0, 2, 2, 0), data, {0x3B}});
  seeds.emplace_back("plain", plain);
  // Cut 6 ends after the signature, 13 after the screen, 17 inside the global table, 22 and 25
  // inside the image descriptor.
  for (std::size_t cut : {std::size_t{6}, std::size_t{13}, std::size_t{17}, std::size_t{22}, std::size_t{25}})
    seeds.emplace_back("cut-" + std::to_string(cut), Bytes(plain.begin(), plain.begin() + static_cast<long>(cut)));
  seeds.emplace_back("87a", Cat({Header(2, 2, 1, "87a"), Descriptor(0, 0, 2, 2, 0), data, {0x3B}}));
  // An unknown version and no trailer.
  seeds.emplace_back("bad-signature", Cat({Header(2, 2, 1, "88z"), Descriptor(0, 0, 2, 2, 0), data}));
  // Neither a global nor a local table, so the frame has no palette.
  seeds.emplace_back("no-table", Cat({Header(2, 2, 0), Descriptor(0, 0, 2, 2, 0), data, {0x3B}}));
  // A local table of two entries (size field 0) takes six bytes; no trailer follows.
  seeds.emplace_back("local-table", Cat({Header(2, 2, 0), Descriptor(0, 0, 2, 2, 0x80), {1, 2, 3, 4, 5, 6}, data}));
  // The frame starts at left 60000, far outside the 2 x 2 screen.
  seeds.emplace_back("outside-screen", Cat({Header(2, 2, 1), Descriptor(60000, 5, 2, 2, 0), data, {0x3B}}));
  // A width of zero with data for four pixels.
  seeds.emplace_back("zero-size", Cat({Header(2, 2, 1), Descriptor(0, 0, 0, 2, 0), data, {0x3B}}));
  // Declares 4096 x 4096 pixels but gives only a code size and an empty sub-block chain.
  seeds.emplace_back("huge-no-data", Cat({Header(4, 4, 1), Descriptor(0, 0, 4096, 4096, 0), {0x02, 0x00, 0x3B}}));
  // A 65535 x 65535 screen and interlaced frame with data for 2 x 2 and no trailer.
  seeds.emplace_back("huge-refused", Cat({Header(65535, 65535, 1), Descriptor(0, 0, 65535, 65535, 0x40), data}));
  // Code sizes out of range: 12 here, then 0 with two 0xFF bytes.
  seeds.emplace_back("code-size-12", Cat({Header(2, 2, 1), Descriptor(0, 0, 2, 2, 0), {12, 1, 0, 0, 0x3B}}));
  seeds.emplace_back("code-size-0", Cat({Header(2, 2, 1), Descriptor(0, 0, 2, 2, 0), {0, 2, 0xFF, 0xFF, 0, 0x3B}}));
  // Clear, 6 as a pixel, 0, 6: entry 6 becomes its own prefix.
  seeds.emplace_back("circular", Cat({Header(8, 8, 1), Descriptor(0, 0, 8, 8, 0), {2, 2, 0x34, 0x0C, 0, 0x3B}}));
  // A 1 x 1 frame whose block carries the 2 x 2 codes plus one extra byte, then a second frame.
  seeds.emplace_back("surplus", Cat({Header(1, 1, 1), Descriptor(0, 0, 1, 1, 0), {2, 3, 0x84, 0x51, 0x77, 0},
                                     Descriptor(0, 0, 2, 2, 0), data, {0x3B}}));
  // A sub-block that announces 200 bytes and ends after one.
  seeds.emplace_back("short-block", Cat({Header(2, 2, 1), Descriptor(0, 0, 2, 2, 0), {2, 200, 0x84}}));
  // Plain without its trailer, then zero bytes and 0x2A, which is none of the introducers 0x21,
  // 0x2C and 0x3B, before the trailer.
  seeds.emplace_back("padding-junk", Cat({Bytes(plain.begin(), plain.end() - 1), {0, 0, 0, 0x2A, 0x3B}}));
  // The standard looping extension: 11-byte identifier, a 3-byte sub-block with loop count 0,
  // terminator.
  const Bytes app = {0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0};
  // A control extension with delay 10 and transparent index 1.
  const Bytes gce = {0x21, 0xF9, 0x04, 0x05, 0x0A, 0x00, 0x01, 0x00};
  // Loop, control, comment and plain-text extensions before the frame, and a control extension
  // after it with no frame to follow.
  seeds.emplace_back("extensions", Cat({Header(2, 2, 1), app, gce, {0x21, 0xFE, 2, 'h', 'i', 0},
                                        {0x21, 0x01, 0x0C}, Bytes(12, 1), {1, 'x', 0}, Descriptor(0, 0, 2, 2, 0),
                                        data, gce, {0x3B}}));
  // Identifier blocks of 10 and of 12 bytes where the standard has 11.
  seeds.emplace_back("app-size-10", Cat({Header(2, 2, 1), {0x21, 0xFF, 0x0A, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H',
                                                           'I', 'J', 1, 9, 0},
                                         Descriptor(0, 0, 2, 2, 0), data}));
  seeds.emplace_back("app-size-12", Cat({Header(2, 2, 1), {0x21, 0xFF, 0x0C}, Bytes(12, 'Q'), {3, 1, 2, 0, 0},
                                         Descriptor(0, 0, 2, 2, 0), data}));
  // Found by the round trip: an over-long identifier block whose first 11 bytes are a registered
  // identifier, with raw blocks that are no loop data, once written back as a standard block that
  // our reader refused ("Invalid GIF data").
  seeds.emplace_back("found-app-size-75", Cat({Header(2, 2, 1), {0x21, 0xFF, 0x4B}, Bytes(app.begin() + 3, app.begin() + 14),
                                               Bytes(64, 'q'), {1, 1, 0}, Descriptor(0, 0, 2, 2, 0), data, {0x3B}}));
  // An unregistered identifier whose first data sub-block spells a registered one: read as a
  // looping extension and written back as one with the unregistered identifier.
  seeds.emplace_back("found-loop-in-data", Cat({Header(2, 2, 1), {0x21, 0xFF, 0x0B}, Bytes(11, 'Z'),
                                                Bytes(app.begin() + 2, app.end()), Descriptor(0, 0, 2, 2, 0), data,
                                                {0x3B}}));
  // Nine identifier bytes and a terminator, no frame.
  seeds.emplace_back("app-size-9", Cat({Header(2, 2, 1), {0x21, 0xFF, 0x09}, Bytes(9, 'Q'), {0}}));
  // The loop identifier with a 2-byte sub-block where the standard has 3.
  seeds.emplace_back("loop-short", Cat({Header(2, 2, 1), Bytes(app.begin(), app.begin() + 14), {2, 1, 5, 0}}));
  // The control extension cut after its packed byte.
  seeds.emplace_back("gce-cut", Cat({Header(2, 2, 1), {0x21, 0xF9, 0x04, 0x01}}));
  // A zero where a block introducer belongs.
  seeds.emplace_back("bad-introducer", Cat({Header(2, 2, 1), gce, {0x00}, Descriptor(0, 0, 2, 2, 0), data}));
  // Unknown label 0x02 with an empty chain.
  seeds.emplace_back("unknown-label", Cat({Header(2, 2, 1), {0x21, 0x02, 0}}));
  // A control extension and trailer, with no frame.
  seeds.emplace_back("extensions-only", Cat({Header(2, 2, 1), gce, {0x3B}}));
  // The suffix is added last; the "written-" prefix and the digit at index 8 stay where the seed
  // test reads them.
  for (TFuzzSeed& seed : seeds) seed.Name += ".gif";
  return seeds;
}
