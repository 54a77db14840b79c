/*
 * Exercises TGIFImage as a whole: its defaults, building frames from palette bitmaps or by hand,
 * deriving the file version, a save/load round trip, resizing, copying, writing files safely,
 * progress reporting and the palette cache. Images are built either with coretest::AddFrame or
 * with FillAnimation, which makes a three-frame animation that several tests reuse as a known
 * source. Save serialises to memory so that tests can compare whole byte strings. Progress and
 * warnings are watched through the image's callbacks, whose sender tells apart reports from the
 * image and from its frame list.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "core_testutil.h"
#include "size_limited_child.h"
#include "gif/gif_extensions.h"
#include "gif/gif_image.h"
#include "gif/gif_support.h"
#include "gdi/picture.h"

using coretest::AddFrame;
using coretest::Bytes;
using coretest::ErrorOf;
using coretest::StreamOf;

namespace {

// Saves the whole image, header through trailer, into memory and returns the bytes.
Bytes Save(TGIFImage& image) {
  TMemoryStream s;
  image.SaveToStream(s);
  return s.Bytes();
}

// A palette bitmap of the given format whose pixel (x, y) is (x + 2y) mod colours.
std::unique_ptr<TBitmap> PaletteBitmap(int width, int height, TPixelFormat format) {
  auto bitmap = std::make_unique<TBitmap>(width, height, format);
  // One palette entry for every value of the format's bit depth: 2, 16 or 256.
  const int colors = 1 << BitsPerPixelOf(format);
  std::vector<RGBQUAD> table(static_cast<std::size_t>(colors));
  for (int i = 0; i < colors; ++i)
    table[std::size_t(i)] = RGBQUAD{std::uint8_t(i * 3), std::uint8_t(255 - i), std::uint8_t(i), 0};
  bitmap->SetColorTable(table);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) bitmap->SetPixelValue(x, y, std::uint32_t((x + 2 * y) % colors));
  return bitmap;
}

// Three frames on a global table of 5 colours, the first with a looping extension, each with a delay.
void FillAnimation(TGIFImage& image) {
  for (int i = 0; i < 5; ++i) image.GlobalColorTable().AppendColor(i * 0x203040);
  for (int f = 0; f < 3; ++f) {
    Bytes pixels(6 * 4);
    // Frame f holds (i + f) mod 5, so the three frames differ and use only the 5 global colours.
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = std::uint8_t((i + f) % 5);
    // Frame f is placed at x = f with width 6, so the screen becomes 8 wide. Only the last frame
    // has a 2-colour local table.
    TGIFSubImage* frame = AddFrame(image, f, 0, 6, 4, pixels, f == 2 ? std::vector<TColor>{clRed, clLime} : std::vector<TColor>{});
    // The last frame's pixels are reset to 1 because its 2-entry local table cannot hold the
    // values up to 4 written above.
    if (f == 2) std::fill(frame->PixelData(), frame->PixelData() + 24, 1);
    if (f == 0) {
      auto* loop = new TGIFAppExtNSLoop(frame);
      frame->FrameExtensions().AppendItem(loop);
    }
    auto* control = new TGIFGraphicControlExtension(frame);
    control->SetFrameDelay(std::uint16_t(10 * (f + 1)));
    frame->FrameExtensions().AppendItem(control);
  }
}

}  // namespace

TEST(GifImage, NewImageIsEmpty) {
  TGIFImage image;
  EXPECT_EQ(image.Width(), 0);
  EXPECT_EQ(image.Height(), 0);
  EXPECT_TRUE(image.IsEmptyImage());
  EXPECT_TRUE(image.Empty());
  EXPECT_EQ(image.FileVersion(), VersionUnknown);
  EXPECT_EQ(EnumValue(image.DrawFlags), 0x060F);
  EXPECT_EQ(EnumValue(image.ReductionMode), 6);
  EXPECT_EQ(EnumValue(image.DitherKind), 0);
  EXPECT_EQ(EnumValue(image.CodecKind), 0);
  EXPECT_EQ(image.QuantizeBits, 8);
  EXPECT_EQ(image.PlaybackSpeed, 100);
  EXPECT_EQ(image.BackdropColor, clNone);
  EXPECT_EQ(image.MaxTableBits(), 0);
  EXPECT_EQ(image.MaxColorResolution(), -1);
  EXPECT_FALSE(image.DitherApplies());  // a Linux desktop is no palette display
  std::vector<TProgressStage> stages;
  image.OnProgress = [&](TPersistent*, TProgressStage stage, int percent, bool, const TRect&, const std::string&) {
    stages.push_back(stage);
    // A failed save still ends its progress, reporting 0 per cent.
    if (stage == TProgressStage::psEnding) {
      EXPECT_EQ(percent, 0);
    }
  };
  TMemoryStream s;
  EXPECT_EQ(ErrorOf([&] { image.SaveToStream(s); }), "Unsupported GIF version");
  EXPECT_EQ(s.Size(), 0);
  EXPECT_EQ(stages, (std::vector<TProgressStage>{TProgressStage::psStarting, TProgressStage::psEnding}));
}

TEST(GifImage, DefaultQuantizeBitsIsTakenAtConstruction) {
  // The global is restored before any check, so a failing expectation cannot leave it changed for
  // other tests.
  const int saved = DefaultQuantizeBits;
  TGIFImage before;
  DefaultQuantizeBits = 1;
  TGIFImage after;
  DefaultQuantizeBits = saved;
  EXPECT_EQ(before.QuantizeBits, 8);
  EXPECT_EQ(after.QuantizeBits, 1);
}

TEST(GifImage, AppendFrameOfPaletteBitmapsAndFrames) {
  struct Case {
    TPixelFormat format;
    int colors;
  } cases[] = {{pf1bit, 2}, {pf4bit, 16}, {pf8bit, 256}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colors);
    TGIFImage image;
    int changes = 0;
    image.OnChange = [&](TPersistent*) { ++changes; };
    auto bitmap = PaletteBitmap(13, 5, c.format);
    EXPECT_EQ(image.AppendFrame(bitmap.get()), 0);
    EXPECT_EQ(image.Width(), 13);
    EXPECT_EQ(image.Height(), 5);
    EXPECT_GT(changes, 0);
    TGIFSubImage* frame = image.FrameList().FrameAt(0);
    ASSERT_EQ(frame->LocalColorTable().ColorCount(), c.colors);
    // TColor is red + green * 256 + blue * 65536. For 256 colours, entry 255 has blue 765, stored
    // as 253, hence the & 0xFF.
    EXPECT_EQ(frame->LocalColorTable().ColorAt(c.colors - 1),
              TColor((c.colors - 1) + (255 - (c.colors - 1)) * 256 + ((c.colors - 1) * 3 & 0xFF) * 65536));
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 13; ++x) EXPECT_EQ(frame->PixelAt(x, y), (x + 2 * y) % c.colors) << x << "," << y;
    EXPECT_EQ(image.AppendFrame(bitmap.get()), 1);  // the caller keeps its bitmap

    // The frame is released only after AppendFrame returns, so the unique_ptr still frees it if
    // the call raises; from then on the image holds it.
    auto own = std::make_unique<TGIFSubImage>(&image);
    own->SetFrameBounds(20, 0, 1, 1);
    EXPECT_EQ(image.AppendFrame(own.get()), 2);
    own.release();
    // The screen grows to cover the new frame: left 20 plus width 1.
    EXPECT_EQ(image.Width(), 21);
  }
  TGIFImage image;
  // A colour table is no frame source; the refusal leaves the frame list empty.
  EXPECT_EQ(ErrorOf([&] { image.AppendFrame(&image.GlobalColorTable()); }), "Object type not supported for operation");
  EXPECT_EQ(image.FrameList().ItemCount(), 0);
}

TEST(GifImage, FileVersionFromFramesAndHeader) {
  struct Case {
    const char* name;
    bool extension;
    std::uint8_t aspect;
    bool sortGlobal;
    const char* version;
  } cases[] = {
      {"plain", false, 0, false, "87a"},
      {"extension", true, 0, false, "89a"},
      {"aspect byte", false, 49, false, "89a"},
      {"sorted global table", false, 0, true, "89a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGIFImage image;
    image.GlobalColorTable().AppendColor(clBlack);
    image.GlobalColorTable().AppendColor(clWhite);
    AddFrame(image, 0, 0, 2, 1, {0, 1});
    TGIFSubImage* second = AddFrame(image, 0, 0, 2, 1, {0, 0});
    // The extension goes on the second frame, so the version is decided over all frames, not just
    // the first.
    if (c.extension) second->FrameExtensions().AppendItem(new TGIFCommentExtension(second));
    image.FileHeader().PixelAspect = c.aspect;
    if (c.sortGlobal) {
      ASSERT_TRUE(image.GlobalColorTable().SortByUsage());
    }
    const Bytes bytes = Save(image);
    EXPECT_EQ(std::string(bytes.begin() + 3, bytes.begin() + 6), c.version);
  }
}

TEST(GifImage, SaveLoadRoundTrip) {
  TGIFImage image;
  FillAnimation(image);
  // The animation has extensions, so it must be written as 89a.
  const Bytes bytes = Save(image);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "GIF89a");
  EXPECT_EQ(bytes.back(), 0x3B);

  TGIFImage back;
  TMemoryStream s = StreamOf(bytes);
  back.LoadFromStream(s);
  EXPECT_EQ(s.Position(), s.Size());
  ASSERT_EQ(back.FrameList().ItemCount(), 3);
  // Width 8 comes back from the descriptor, the last frame's x of 2 plus its width of 6.
  EXPECT_EQ(back.Width(), image.Width());
  EXPECT_EQ(back.Height(), image.Height());
  // 5 colours come back as 8: padded with black.
  ASSERT_EQ(back.GlobalColorTable().ColorCount(), 8);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(back.GlobalColorTable().ColorAt(i), image.GlobalColorTable().ColorAt(i));
  EXPECT_EQ(back.GlobalColorTable().ColorAt(7), 0);
  for (int f = 0; f < 3; ++f) {
    TGIFSubImage* a = image.FrameList().FrameAt(f);
    TGIFSubImage* b = back.FrameList().FrameAt(f);
    EXPECT_EQ(b->FrameRect(), a->FrameRect());
    EXPECT_EQ(Bytes(b->PixelData(), b->PixelData() + b->PixelDataSize()),
              Bytes(a->PixelData(), a->PixelData() + a->PixelDataSize()));
    ASSERT_NE(b->ControlExtension(), nullptr);
    EXPECT_EQ(b->ControlExtension()->FrameDelay(), 10 * (f + 1));
  }
  // The local table of frame 2 comes back with its own colours, not the global ones.
  EXPECT_EQ(back.FrameList().FrameAt(2)->LocalColorTable().ColorAt(1), clLime);
  EXPECT_NE(dynamic_cast<TGIFAppExtNSLoop*>(back.FrameList().FrameAt(0)->FrameExtensions().ItemAt(0)), nullptr);
  // Written again, the bytes are the same except the global table's padding, now colours.
  EXPECT_EQ(Save(back), bytes);
}

TEST(GifImage, FailedLoadKeepsEarlierFramesAndRestoresThePosition) {
  TGIFImage source;
  FillAnimation(source);
  Bytes bytes = Save(source);
  // Cut the file inside the third frame's local colour table.
  const std::string marker(1, '\x2C');
  std::size_t third = 0;
  int seen = 0;
  // The scan starts after the 13-byte header and the global table, whose 5 colours pad to 8
  // entries, 24 bytes.
  for (std::size_t i = 13 + 24; i < bytes.size(); ++i) {
    // The descriptors are found behind the graphic control blocks (21 F9 04 .. .. .. .. 00).
    if (bytes[i] == 0x21 && bytes[i + 1] == 0xF9 && bytes[i + 8] == 0x2C && ++seen == 3) {
      // The graphic control block is 8 bytes long (21 F9 04, four data bytes, 00), so the image
      // descriptor starts 8 bytes after it.
      third = i + 8;
      break;
    }
  }
  ASSERT_NE(third, 0u);
  // The descriptor is 10 bytes and the 2-colour local table 6, so keeping 2 table bytes cuts the
  // file inside that table.
  bytes.resize(third + 10 + 2);
  // Two junk bytes in front make the start position 2, so a restored position can be told apart
  // from a reset to 0.
  Bytes prefixed(bytes.size() + 2);
  prefixed[0] = 'x';
  prefixed[1] = 'y';
  std::copy(bytes.begin(), bytes.end(), prefixed.begin() + 2);

  TGIFImage image;
  TMemoryStream s = StreamOf(prefixed);
  s.SetPosition(2);
  std::vector<std::pair<TProgressStage, int>> ends;
  image.OnProgress = [&](TPersistent* sender, TProgressStage stage, int percent, bool, const TRect&, const std::string&) {
    if (sender == &image) ends.emplace_back(stage, percent);
  };
  EXPECT_EQ(ErrorOf([&] { image.LoadFromStream(s); }), "Premature end of data");
  EXPECT_EQ(s.Position(), 2);
  // The two frames read before the failure stay in the image.
  EXPECT_EQ(image.FrameList().ItemCount(), 2);
  EXPECT_EQ(image.Width(), source.Width());
  // Only reports sent by the image are kept: its start and its ending, which carries 0 per cent.
  ASSERT_EQ(ends.size(), 2u);
  EXPECT_EQ(ends[1], std::make_pair(TProgressStage::psEnding, 0));
}

TEST(GifImage, ScreenSizeSetters) {
  TGIFImage image;
  image.GlobalColorTable().AppendColor(clBlack);
  // A frame at (2, 3) of size 4x5 reaches x = 6 and y = 8, the smallest allowed screen.
  AddFrame(image, 2, 3, 4, 5, Bytes(20, 0));
  int changes = 0;
  image.OnChange = [&](TPersistent*) { ++changes; };
  EXPECT_EQ(ErrorOf([&] { image.SetScreenWidth(5); }), "Image width too small for contained frames");
  EXPECT_EQ(ErrorOf([&] { image.SetScreenHeight(7); }), "Image height too small for contained frames");
  EXPECT_EQ(image.Width(), 6);
  EXPECT_EQ(image.Height(), 8);
  // Setting the width it already has fires no change event, while each real change fires exactly
  // one.
  image.SetScreenWidth(6);
  EXPECT_EQ(changes, 0);
  image.SetWidth(40);
  image.SetHeight(30);
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(image.Width(), 40);
  EXPECT_EQ(image.Height(), 30);
  // 65536 no longer fits the 16-bit field of the descriptor, and negative sizes are refused as
  // well; a refused size leaves the old one.
  EXPECT_EQ(ErrorOf([&] { image.SetScreenHeight(65536); }), "Invalid image dimensions");
  EXPECT_EQ(ErrorOf([&] { image.SetScreenWidth(-1); }), "Invalid image dimensions");
  EXPECT_EQ(image.Height(), 30);

  image.ClearImage();
  EXPECT_EQ(image.Width(), 0);
  EXPECT_TRUE(image.IsEmptyImage());
  EXPECT_EQ(image.GlobalColorTable().ColorCount(), 0);
}

TEST(GifImage, AssignFromAnotherImage) {
  TGIFImage source;
  FillAnimation(source);
  source.CodecKind = CodecRLE;
  source.QuantizeBits = 3;
  source.ReductionMode = ReduceWindowsHalftone;
  source.DitherKind = DitherJarvisJudiceNinke;
  source.DrawFlags = DrawThreaded | DrawTiled;
  source.BackdropColor = clRed;
  source.FileHeader().PixelAspect = 7;
  std::vector<std::string> messages;
  std::vector<int> percents;
  source.OnProgress = [&](TPersistent*, TProgressStage, int percent, bool, const TRect&, const std::string& m) {
    messages.push_back(m);
    percents.push_back(percent);
  };
  source.WarningHandler = [](TPersistent*, std::uint8_t, const std::string&) {};

  TGIFImage copy;
  copy.AssignFrom(&source);
  EXPECT_EQ(messages, (std::vector<std::string>(5, "Copying...")));
  // One starting report at 0, one for each of the three frames (33, 67, 100) and the ending at
  // 100.
  EXPECT_EQ(percents, (std::vector<int>{0, 33, 67, 100, 100}));
  // The copy does not take over callbacks, the codec or QuantizeBits; these keep the target's
  // defaults.
  EXPECT_FALSE(copy.OnProgress);
  EXPECT_FALSE(copy.WarningHandler);
  EXPECT_EQ(EnumValue(copy.CodecKind), 0);
  EXPECT_EQ(copy.QuantizeBits, 8);
  EXPECT_EQ(EnumValue(copy.ReductionMode), 2);
  EXPECT_EQ(EnumValue(copy.DitherKind), 4);
  EXPECT_EQ(EnumValue(copy.DrawFlags), 0x0101);
  EXPECT_EQ(copy.BackdropColor, clRed);
  // The source is set back to LZW, so equal bytes show that the frames, tables and header were
  // copied, not just shared.
  source.CodecKind = CodecLZW;
  EXPECT_EQ(Save(copy), Save(source));
  EXPECT_NE(copy.FrameList().FrameAt(0), source.FrameList().FrameAt(0));

  // Assigning an image to itself keeps its frames, and assigning null clears it.
  copy.AssignFrom(&copy);
  EXPECT_EQ(copy.FrameList().ItemCount(), 3);
  copy.AssignFrom(nullptr);
  EXPECT_TRUE(copy.IsEmptyImage());

  // A palette bitmap becomes the only frame; an object nothing converts is refused.
  auto bitmap = PaletteBitmap(3, 3, pf8bit);
  copy.Assign(bitmap.get());
  EXPECT_EQ(copy.FrameList().ItemCount(), 1);
  // A refused conversion leaves the target empty, because the earlier content was cleared first.
  EXPECT_THROW(copy.AssignFrom(&source.GlobalColorTable()), EConvertError);
  EXPECT_TRUE(copy.IsEmptyImage());
}

TEST(GifImage, WriteToFileReplacesOnlyAfterASuccessfulSave) {
  namespace fs = std::filesystem;
  const fs::path dir = coretest::FreshDir("write_to_file");
  const fs::path target = dir / "out.gif";
  coretest::WriteFile(target, Bytes{'o', 'l', 'd'});
  ::chmod(target.c_str(), 0640);

  TGIFImage empty;
  EXPECT_EQ(ErrorOf([&] { empty.WriteToFile(target); }), "Unsupported GIF version");
  // The refused save leaves the existing file unchanged.
  EXPECT_EQ(coretest::ReadFile(target), (Bytes{'o', 'l', 'd'}));

  TGIFImage bad;
  AddFrame(bad, 0, 0, 2, 1, {0, 5});  // pixel 5 has no colour: the save fails half-way
  EXPECT_EQ(ErrorOf([&] { bad.WriteToFile(target); }), "Color not in color table");
  EXPECT_EQ(coretest::ReadFile(target), (Bytes{'o', 'l', 'd'}));

  TGIFImage good;
  FillAnimation(good);
  good.WriteToFile(target);
  EXPECT_EQ(coretest::ReadFile(target), Save(good));
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);  // the old file's permissions stay
  good.SaveToFile(dir / "fresh.gif");
  EXPECT_EQ(coretest::ReadFile(dir / "fresh.gif"), Save(good));

  // No temporary file is left behind.
  int files = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    (void)entry;
    ++files;
  }
  // Only out.gif and fresh.gif are left in the folder.
  EXPECT_EQ(files, 2);

  TGIFImage read;
  read.LoadFromFile(target);
  EXPECT_EQ(read.FrameList().ItemCount(), 3);
  // A target whose folder does not exist raises EStreamError.
  EXPECT_THROW(good.WriteToFile(dir / "no-such-folder" / "x.gif"), EStreamError);
}

// A save that runs out of room, at the start, midway or only in the buffered tail that the close
// writes, raises and leaves the old file byte for byte, with no temporary file beside it.
TEST(GifImage, WriteToFileThatRunsOutOfRoomKeepsTheOldFile) {
  namespace fs = std::filesystem;
  const fs::path dir = coretest::FreshDir("write_to_file_full");
  const fs::path target = dir / "out.gif";
  TGIFImage small;
  FillAnimation(small);
  TGIFImage large;  // noise does not compress: tens of KiB
  for (int i = 0; i < 256; ++i) large.GlobalColorTable().AppendColor(i * 0x010203);
  Bytes noise(200 * 200);
  std::uint32_t seed = 7;
  // A simple linear congruential sequence whose top byte gives pixels that compress badly.
  for (auto& b : noise) b = static_cast<std::uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
  AddFrame(large, 0, 0, 200, 200, noise);
  // The old file is 5000 bytes of 'o', so any partial overwrite would show in the comparison.
  const Bytes old(5000, 'o');
  for (TGIFImage* image : {&small, &large}) {
    const std::uint64_t size = Save(*image).size();
    // Every limit that testsupport::FailingLimits gives for this size is expected to make the
    // write fail.
    for (std::uint64_t limit : testsupport::FailingLimits(size)) {
      coretest::WriteFile(target, old);
      const auto outcome = testsupport::RunWithFileSizeLimit(limit, [&] { image->WriteToFile(target); });
      EXPECT_TRUE(outcome.raised) << size << " bytes, limit " << limit;
      EXPECT_EQ(outcome.message, "Cannot write file \"" + target.string() + "\". File too large");
      EXPECT_EQ(coretest::ReadFile(target), old) << size << " bytes, limit " << limit;
      EXPECT_EQ(testsupport::FolderNames(dir), (std::set<std::string>{"out.gif"}));
    }
    // A limit of exactly the saved size is enough for the write to succeed.
    EXPECT_TRUE(testsupport::RunWithFileSizeLimit(size, [&] { image->WriteToFile(target); }).returned);
    EXPECT_EQ(coretest::ReadFile(target), Save(*image));
  }
}

TEST(GifImage, SavingReportsProgress) {
  TGIFImage image;
  FillAnimation(image);
  std::vector<std::tuple<TPersistent*, TProgressStage, int, bool>> reports;
  image.OnProgress = [&](TPersistent* sender, TProgressStage stage, int percent, bool redraw, const TRect&,
                         const std::string& message) {
    EXPECT_EQ(message, "Saving...");
    reports.emplace_back(sender, stage, percent, redraw);
  };
  Save(image);
  TPersistent* list = &image.FrameList();
  // The image reports start and end, and the frame list reports one running step per frame. Only
  // the ending asks for a redraw.
  EXPECT_EQ(reports, (std::vector<std::tuple<TPersistent*, TProgressStage, int, bool>>{
                         {&image, TProgressStage::psStarting, 0, false},
                         {list, TProgressStage::psRunning, 33, false},
                         {list, TProgressStage::psRunning, 67, false},
                         {list, TProgressStage::psRunning, 100, false},
                         {&image, TProgressStage::psEnding, 100, true}}));
}

// Every long operation that fails part-way reports its ending with 0 per cent, its own redraw flag
// and message, and passes its own failure on, also when the handler raises again at the ending.
TEST(GifImage, FailedOperationsEndTheirProgressAndKeepTheirFailure) {
  struct Case {
    const char* name;
    bool holdsAnimation;  // the image is a copy of the animation before the operation
    std::function<void(TGIFImage& image, TGIFImage& animation)> run;
    bool redraw;
    const char* message;
  };
  TGIFImage animation;
  FillAnimation(animation);
  const Bytes saved = Save(animation);
  const Case cases[] = {
      {"save", true, [](TGIFImage& image, TGIFImage&) { Save(image); }, true, "Saving..."},
      {"load", false,
       [&](TGIFImage& image, TGIFImage&) {
         TMemoryStream s = StreamOf(saved);
         image.LoadFromStream(s);
       },
       true, "Loading..."},
      {"copy", false, [](TGIFImage& image, TGIFImage& source) { image.AssignFrom(&source); }, false, "Copying..."},
      {"clean-up", true,
       [](TGIFImage& image, TGIFImage&) { image.CleanUpFrames(CleanupAll, ReduceNone, DitherNearest, 8); }, false,
       "Optimizing..."},
      {"import", false,
       [](TGIFImage& image, TGIFImage&) {
         TBitmap source(3, 4, pf24bit);
         image.AppendFrame(&source);
       },
       false, "Converting..."},
      {"render", true, [](TGIFImage& image, TGIFImage&) { image.FrameList().FrameAt(0)->RenderBitmap(); }, false,
       "Rendering..."},
  };
  for (const Case& c : cases) {
    for (bool raiseAtEnd : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (raiseAtEnd ? ", raising at the end" : ""));
      TGIFImage image;
      if (c.holdsAnimation) image.AssignFrom(&animation);
      std::vector<std::tuple<int, bool, std::string>> endings;
      const auto handler = [&](TPersistent*, TProgressStage stage, int percent, bool redraw, const TRect&,
                               const std::string& message) {
        // Raising at the first running report makes every operation fail part-way through its
        // work.
        if (stage == TProgressStage::psRunning) throw GIFException("stopped");
        if (stage != TProgressStage::psEnding) return;
        endings.emplace_back(percent, redraw, message);
        if (raiseAtEnd) throw GIFException("stopped at the end");
      };
      image.OnProgress = handler;
      animation.OnProgress = handler;  // a copy takes the source's handler
      EXPECT_EQ(ErrorOf([&] { c.run(image, animation); }), "stopped");
      // Exactly one ending is reported, with 0 per cent, even when the handler raises again there,
      // and the failure that reaches the caller is still the first one.
      EXPECT_EQ(endings, (std::vector<std::tuple<int, bool, std::string>>{{0, c.redraw, c.message}}));
      // Cleared so the source does not keep a handler that refers to this iteration's local
      // endings vector.
      animation.OnProgress = nullptr;
    }
  }
}

TEST(GifImage, PaletteCacheAndItsRecursionGuard) {
  TGIFImage image;
  EXPECT_EQ(image.ImagePalette(), 0u);  // nothing to make a palette of
  image.GlobalColorTable().AppendColor(clRed);
  const HPALETTE cached = image.ImagePalette();
  // The palette is built once and cached, so later calls and Palette() return the same handle.
  ASSERT_TRUE(IsPaletteHandle(cached));
  EXPECT_EQ(image.ImagePalette(), cached);
  EXPECT_EQ(image.Palette(), cached);
  image.SetImagePalette(cached);  // the same handle: nothing happens
  EXPECT_TRUE(IsPaletteHandle(cached));
  image.GlobalColorTable().AppendColor(clBlue);  // a change of the table drops it
  // The old handle is freed, not just replaced.
  EXPECT_FALSE(IsPaletteHandle(cached));

  // A first frame without colours asks the image back for its palette while it is being built.
  TGIFImage bare;
  AddFrame(bare, 0, 0, 1, 1, {0});
  EXPECT_EQ(ErrorOf([&] { bare.ImagePalette(); }), "No global or local color table defined");
  EXPECT_EQ(ErrorOf([&] { bare.ImagePalette(); }), "No global or local color table defined");  // not stuck
}

TEST(GifImage, RegisteredWithThePictureClass) {
  // The format is looked up by its file extension.
  const auto entry = TPicture::FindFileFormat("gif");
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ(entry->Description, "GIF Image");
  EXPECT_EQ(entry->Create()->ClassName(), "TGIFImage");
  EXPECT_NE(GIFClipboardFormat, 0u);
  EXPECT_EQ(ClipboardFormatName(GIFClipboardFormat), "GIF Image");
  EXPECT_TRUE(TPicture::SupportsClipboardFormat(GIFClipboardFormat));
}
