// Whole animations written by the codec and read by giflib, ImageMagick, giftext and gifsicle; and
// files written by ImageMagick, gifsicle and ffmpeg read by the codec and compared with ImageMagick.
#include <gtest/gtest.h>

#include <sstream>

#include "core_testutil.h"
#include "gif/gif_encoders.h"
#include "gif/gif_extensions.h"
#include "gif/gif_image.h"
#include "gif/gif_support.h"

using coretest::Bytes;
using coretest::Quote;
using coretest::Rgb;

namespace {

// One row of kCases, which drives one animation through the writer and every reader below; colors
// sets the size of each table and the range of the pixel indices, and a loopCount of -1 makes
// BuildAnimation add no loop extension, which giflib's reading is then expected to report as -1
// too.
struct AnimationCase {
  const char* name;
  int colors;         // colours of each table
  bool local;         // local tables (else one global table)
  bool interlaced;
  TGIFCodecKind codec;
  int loopCount;      // -1: no looping extension
};

// The logical screen: frames 0 and 2 cover it whole, while frame 1 is a 15x9 patch at (3,2) that
// ends at column 17 and row 10, inside it.
constexpr int kWidth = 29, kHeight = 17;

struct FramePlan {
  int left, top, width, height;
  int delay;
};
// Delays are in hundredths of a second, as GIF stores them, so 25 is what gifsicle prints as
// 0.25s.
const FramePlan kFrames[] = {{0, 0, kWidth, kHeight, 10}, {3, 2, 15, 9, 25}, {0, 0, kWidth, kHeight, 7}};

// Colours come from the table number and the entry index, wrapping at 256 per channel; table 1,
// index 2 gives (85, 245, 66) while table 0 gives (74, 245, 2), so local tables differ from the
// global one and from each other.
Rgb ColourOf(int table, int index) {
  return {std::uint8_t(index * 37 + table * 11), std::uint8_t(255 - index * 5), std::uint8_t(index ^ (table * 64))};
}

// What readers are expected to see of each frame: the indices as written and the colours those
// indices point to.
struct Built {
  std::vector<Bytes> pixels;                  // per frame
  std::vector<std::vector<Rgb>> tables;       // per frame: the colours its pixels refer to
};

// Fills image with the three frames of kFrames for case c and returns the indices and colours it
// put in; the image takes each frame, and the frame's extensions are attached afterwards through a
// raw pointer kept before ownership moved.
Built BuildAnimation(TGIFImage& image, const AnimationCase& c) {
  Built built;
  image.CodecKind = c.codec;
  std::vector<Rgb> global;
  if (!c.local) {
    for (int i = 0; i < c.colors; ++i) {
      global.push_back(ColourOf(0, i));
      // Colours go in packed as red + green*256 + blue*65536, red in the low byte.
      image.GlobalColorTable().AppendColor(global.back()[0] + global.back()[1] * 256 + global.back()[2] * 65536);
    }
  }
  // A fixed seed, so each run draws the same pixels and a failure can be repeated.
  std::uint32_t seed = 12345u + std::uint32_t(c.colors);
  for (std::size_t f = 0; f < std::size(kFrames); ++f) {
    const FramePlan& plan = kFrames[f];
    auto frame = std::make_unique<TGIFSubImage>(&image);
    frame->SetFrameBounds(plan.left, plan.top, plan.width, plan.height);
    frame->SetInterlaced(c.interlaced);
    // The frame's expected table: the global colours when one global table is used, otherwise
    // empty here and filled with the frame's own colours below.
    std::vector<Rgb> table = global;
    if (c.local) {
      for (int i = 0; i < c.colors; ++i) {
        table.push_back(ColourOf(int(f) + 1, i));
        frame->LocalColorTable().AppendColor(table.back()[0] + table.back()[1] * 256 + table.back()[2] * 65536);
      }
    }
    Bytes pixels(std::size_t(plan.width) * plan.height);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      // Runs and noise, so both coders meet repeats and new strings.
      seed = seed * 1103515245u + 12345u;
      // Every third block of 7 pixels is a run of one index and the others are pseudo-random; with
      // 2 colours, pixels 0 to 6 are 0, 21 to 27 are 1 and 42 to 48 are 0 again.
      pixels[i] = (i / 7) % 3 == 0 ? std::uint8_t((i / 7) % c.colors) : std::uint8_t((seed >> 16) % c.colors);
    }
    // Indices are laid out row after row, plan.width to a row, the order Compose reads them in.
    std::copy(pixels.begin(), pixels.end(), frame->PixelData());
    TGIFSubImage* raw = frame.get();
    // AppendFrame takes the frame, so release stops the unique_ptr from freeing it; raw still
    // reaches it to add extensions.
    image.AppendFrame(frame.release());
    // Only the first frame carries the loop extension, placed ahead of its graphic control
    // extension.
    if (f == 0 && c.loopCount >= 0) {
      auto* loop = new TGIFAppExtNSLoop(raw);
      loop->LoopCount = std::uint16_t(c.loopCount);
      raw->FrameExtensions().AppendItem(loop);
    }
    auto* control = new TGIFGraphicControlExtension(raw);
    control->SetFrameDelay(std::uint16_t(plan.delay));
    // Keep leaves each frame on screen under the next, so Compose and ImageMagick's coalesce only
    // have to layer frames.
    control->SetDisposalMethod(TGIFDisposal::Keep);
    raw->FrameExtensions().AppendItem(control);
    built.pixels.push_back(std::move(pixels));
    built.tables.push_back(std::move(table));
  }
  return built;
}

// RGBA of the logical screen after each frame, as a viewer composes them: a frame's opaque pixels
// over what the previous frames left, clipped to the screen, with disposal 2 clearing the frame's
// area and 3 restoring what was there before it.
std::vector<Bytes> Compose(TGIFImage& image) {
  const int w = image.Width(), h = image.Height();
  Bytes canvas(std::size_t(w) * h * 4, 0);
  std::vector<Bytes> out;
  for (int f = 0; f < image.FrameList().ItemCount(); ++f) {
    TGIFSubImage* frame = image.FrameList().FrameAt(f);
    // Snapshot taken before the frame is drawn, which disposal 3 restores after the frame has been
    // recorded.
    const Bytes before = canvas;
    TGIFColorMap& table = frame->ActiveColorTable();
    const bool transparent = frame->HasTransparency();
    // Read only when transparent is true; pixels with this index let the canvas below show
    // through.
    const int t = frame->TransparentIndexOrZero();
    for (int y = 0; y < frame->FrameHeight(); ++y) {
      for (int x = 0; x < frame->FrameWidth(); ++x) {
        const int sx = frame->FrameLeft() + x, sy = frame->FrameTop() + y;
        // Pixels past the right or bottom edge of the screen are dropped.
        if (sx >= w || sy >= h) continue;
        const int p = frame->PixelData()[std::size_t(y) * frame->FrameWidth() + x];
        if (transparent && p == t) continue;
        // An index past the end of the table gives a default-built colour, still drawn opaque.
        const TGIFColor c = p < table.ColorCount() ? table.Entries()[p] : TGIFColor{};
        std::uint8_t* d = &canvas[(std::size_t(sy) * w + sx) * 4];
        d[0] = c.Red, d[1] = c.Green, d[2] = c.Blue, d[3] = 255;
      }
    }
    // Recorded before disposal, so each entry is what is on screen while that frame is shown;
    // disposal only changes the canvas the next frame starts from.
    out.push_back(canvas);
    // A frame without a control extension counts as disposal None and leaves the canvas as drawn.
    const TGIFDisposal disposal =
        frame->ControlExtension() ? frame->ControlExtension()->DisposalMethod() : TGIFDisposal::None;
    if (disposal == TGIFDisposal::ToBackground) {
      // Were frame 1 of kFrames disposed this way, columns 3 to 17 of rows 2 to 10 would go back
      // to transparent black.
      for (int y = frame->FrameTop(); y < std::min(h, frame->FrameTop() + frame->FrameHeight()); ++y)
        for (int x = frame->FrameLeft(); x < std::min(w, frame->FrameLeft() + frame->FrameWidth()); ++x)
          std::fill_n(&canvas[(std::size_t(y) * w + x) * 4], 4, 0);
    } else if (disposal == TGIFDisposal::ToPrevious) {
      canvas = before;
    }
  }
  return out;
}

// Returns ImageMagick's coalesced frames as RGBA, one buffer of width*height*4 bytes per frame,
// and sets width and height to the logical screen; a failing identify or convert throws with its
// output.
std::vector<Bytes> MagickRGBA(const std::filesystem::path& file, int& width, int& height) {
  const auto info = coretest::Run("identify -format '%W %H\\n' " + Quote(file));
  if (info.exitCode != 0) throw std::runtime_error("identify: " + info.output);
  std::istringstream lines(info.output);
  // identify prints a line per frame, so only the first two numbers are read.
  lines >> width >> height;
  const auto raw = file.string() + ".rgba";
  // -coalesce turns each frame into the whole screen as displayed, the same form Compose produces,
  // and rgba: writes them back to back with no header.
  const auto conv = coretest::Run("convert " + Quote(file) + " -coalesce rgba:" + Quote(raw));
  if (conv.exitCode != 0) throw std::runtime_error("convert: " + conv.output);
  const Bytes all = coretest::ReadFile(raw);
  const std::size_t frameBytes = std::size_t(width) * height * 4;
  std::vector<Bytes> frames;
  // The raw file is cut into frames of frameBytes: for 29x17 that is 1972 bytes, so three frames
  // take 5916; a trailing partial frame is dropped, and a zero size yields no frames instead of
  // looping forever.
  for (std::size_t at = 0; frameBytes && at + frameBytes <= all.size(); at += frameBytes)
    frames.emplace_back(all.begin() + std::ptrdiff_t(at), all.begin() + std::ptrdiff_t(at + frameBytes));
  return frames;
}

// The number of pixels where both agree that something is shown but disagree on its colour, or
// where only one of them shows something.
int Differences(const Bytes& ours, const Bytes& theirs) {
  // Only pixels present in both buffers are compared, and colour under a pixel that both leave
  // transparent is not checked.
  int bad = 0;
  for (std::size_t i = 0; i + 3 < ours.size() && i + 3 < theirs.size(); i += 4) {
    const bool a = ours[i + 3] != 0, b = theirs[i + 3] != 0;
    if (a != b || (a && (ours[i] != theirs[i] || ours[i + 1] != theirs[i + 1] || ours[i + 2] != theirs[i + 2]))) ++bad;
  }
  return bad;
}

// The rows cover one to eight bits per pixel, both codecs, local and global tables, interlaced or
// not, loop counts 0, 1, 2, 5 and none, and the sizes 3 and 200, which are not powers of two.
const AnimationCase kCases[] = {
    {"1 bit global LZW", 2, false, false, CodecLZW, 0},
    {"2 bits local LZW interlaced", 4, true, true, CodecLZW, 0},
    {"3 bits global run-length", 8, false, false, CodecRLE, 5},
    {"4 bits local run-length interlaced", 16, true, true, CodecRLE, 0},
    {"5 bits global LZW interlaced", 32, false, true, CodecLZW, 2},
    {"6 bits local LZW", 64, true, false, CodecLZW, 0},
    {"7 bits global run-length interlaced", 128, false, true, CodecRLE, 0},
    {"8 bits local LZW", 256, true, false, CodecLZW, 0},
    {"8 bits global run-length", 256, false, false, CodecRLE, 1},
    {"3 colours local LZW, no loop", 3, true, false, CodecLZW, -1},
    {"200 colours global LZW interlaced", 200, false, true, CodecLZW, 0},
};

}  // namespace

TEST(GifImageInterop, WrittenAnimationsReadEverywhere) {
  const auto dir = coretest::FreshDir("written_animations");
  int index = 0;
  for (const AnimationCase& c : kCases) {
    SCOPED_TRACE(c.name);
    TGIFImage image;
    const Built built = BuildAnimation(image, c);
    // Each case goes to its own file, anim0.gif to anim10.gif, which four readers then check in
    // turn.
    const auto file = dir / ("anim" + std::to_string(index++) + ".gif");
    image.WriteToFile(file);

    // giflib in-process: every frame's indices, tables, delays and the loop.
    const coretest::GiflibImage judged = coretest::GiflibDecode(coretest::ReadFile(file));
    EXPECT_EQ(judged.width, kWidth);
    EXPECT_EQ(judged.height, kHeight);
    EXPECT_EQ(judged.loopCount, c.loopCount);
    // ASSERT ends the case here, before frames that are not there would be indexed.
    ASSERT_EQ(judged.frames.size(), std::size(kFrames));
    for (std::size_t f = 0; f < std::size(kFrames); ++f) {
      const auto& frame = judged.frames[f];
      EXPECT_EQ(frame.left, kFrames[f].left);
      EXPECT_EQ(frame.top, kFrames[f].top);
      EXPECT_EQ(frame.width, kFrames[f].width);
      EXPECT_EQ(frame.interlaced, c.interlaced);
      EXPECT_EQ(frame.delay, kFrames[f].delay);
      EXPECT_EQ(frame.pixels, built.pixels[f]) << "frame " << f;
      // With local tables each frame is checked against its own map, otherwise every frame against
      // the one global map.
      const auto& map = c.local ? frame.localMap : judged.globalMap;
      // GIF tables hold a power of two entries, so 3 colours come back as 4 and 200 as 256; only
      // the entries put in are compared.
      ASSERT_GE(map.size(), built.tables[f].size());
      for (std::size_t i = 0; i < built.tables[f].size(); ++i) EXPECT_EQ(map[i], built.tables[f][i]);
    }

    // ImageMagick: the composed frames show the colours put in.
    int w = 0, h = 0;
    const std::vector<Bytes> magick = MagickRGBA(file, w, h);
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
    // Compose works on the image in memory, not on the file read back, so this sets what was meant
    // against what ImageMagick shows.
    const std::vector<Bytes> ours = Compose(image);
    ASSERT_EQ(magick.size(), ours.size());
    for (std::size_t f = 0; f < ours.size(); ++f) EXPECT_EQ(Differences(ours[f], magick[f]), 0) << "frame " << f;

    // giftext reads the file to its end.
    const auto text = coretest::Run("giftext " + Quote(file));
    EXPECT_EQ(text.exitCode, 0);
    EXPECT_NE(text.output.find("GIF file terminated normally."), std::string::npos) << text.output;

    // gifsicle reports the loop and the delays.
    const auto info = coretest::Run("gifsicle --info " + Quote(file));
    ASSERT_EQ(info.exitCode, 0) << info.output;
    // A count of 0 prints as loop forever and a positive count as loop count N; with no extension
    // the word loop must not appear at all.
    std::string loop = "loop forever";
    if (c.loopCount > 0) loop = "loop count " + std::to_string(c.loopCount);
    if (c.loopCount >= 0) {
      EXPECT_NE(info.output.find(loop), std::string::npos) << info.output;
    } else {
      EXPECT_EQ(info.output.find("loop"), std::string::npos) << info.output;
    }
    std::size_t at = 0;
    for (const FramePlan& plan : kFrames) {
      char delay[32];
      // Formats a delay as gifsicle prints it: 25 becomes delay 0.25s and 7 becomes delay 0.07s.
      std::snprintf(delay, sizeof delay, "delay %d.%02ds", plan.delay / 100, plan.delay % 100);
      // Each search starts past the previous match, so the delays must appear in frame order;
      // after a miss the rest are not searched.
      at = info.output.find(delay, at);
      EXPECT_NE(at, std::string::npos) << delay << "\n" << info.output;
      if (at == std::string::npos) break;
      ++at;
    }
  }
}

TEST(GifImageInterop, FilesOfOtherWritersReadLikeImageMagickReadsThem) {
  const auto dir = coretest::FreshDir("foreign_files");
  const auto im = dir / "imagemagick.gif";
  const auto imInterlaced = dir / "imagemagick_interlaced.gif";
  const auto gs = dir / "gifsicle.gif";
  const auto gsInterlaced = dir / "gifsicle_interlaced.gif";
  const auto ff = dir / "ffmpeg.gif";
  const auto ffSmall = dir / "ffmpeg_small_palette.gif";
  // Order matters: both gifsicle commands read imagemagick.gif, which the first command makes.
  const std::pair<std::string, std::filesystem::path> makers[] = {
      {"convert -delay 20 -size 40x30 gradient:red-blue \\( -size 40x30 gradient:green-yellow \\) "
       "\\( -size 40x30 plasma:fractal -seed 7 \\) -loop 0 " + Quote(im), im},
      {"convert -size 50x37 gradient:white-black -colors 7 -interlace GIF " + Quote(imInterlaced), imInterlaced},
      {"gifsicle -O3 --colors 16 " + Quote(im) + " -o " + Quote(gs), gs},
      {"gifsicle --interlace --colors 64 " + Quote(im) + " -o " + Quote(gsInterlaced), gsInterlaced},
      {"ffmpeg -v error -f lavfi -t 1 -i testsrc=size=64x48:rate=5 -y " + Quote(ff), ff},
      // The source is cut to one second at its input, so the palette pass sees its end.
      {"ffmpeg -v error -f lavfi -t 1 -i mandelbrot=size=48x40:rate=4 -vf "
       "\"split[a][b];[a]palettegen=max_colors=12[p];[b][p]paletteuse\" -y " + Quote(ffSmall), ffSmall},
  };
  for (const auto& [command, file] : makers) {
    SCOPED_TRACE(file.filename().string());
    const auto made = coretest::Run(command);
    ASSERT_EQ(made.exitCode, 0) << command << "\n" << made.output;

    TGIFImage image;
    std::vector<std::string> warnings;
    // Warnings are collected before loading so any the reader raises are caught; none are expected
    // from these writers.
    coretest::CollectWarnings(image, warnings);
    image.LoadFromFile(file);
    EXPECT_TRUE(warnings.empty()) << ::testing::PrintToString(warnings);

    // Frame by frame against giflib: positions, interlace flags and indices.
    const coretest::GiflibImage judged = coretest::GiflibDecode(coretest::ReadFile(file));
    // The frame counts must agree before frames are paired by index.
    ASSERT_EQ(image.FrameList().ItemCount(), int(judged.frames.size()));
    for (std::size_t f = 0; f < judged.frames.size(); ++f) {
      TGIFSubImage* frame = image.FrameList().FrameAt(int(f));
      EXPECT_EQ(frame->FrameLeft(), judged.frames[f].left);
      EXPECT_EQ(frame->FrameWidth(), judged.frames[f].width);
      EXPECT_EQ(frame->IsInterlaced(), judged.frames[f].interlaced);
      EXPECT_EQ(Bytes(frame->PixelData(), frame->PixelData() + frame->PixelDataSize()), judged.frames[f].pixels);
    }

    // The composed screen against ImageMagick's.
    int w = 0, h = 0;
    const std::vector<Bytes> magick = MagickRGBA(file, w, h);
    // The logical screen the codec read must match ImageMagick's.
    EXPECT_EQ(w, image.Width());
    EXPECT_EQ(h, image.Height());
    const std::vector<Bytes> ours = Compose(image);
    ASSERT_EQ(magick.size(), ours.size());
    for (std::size_t f = 0; f < ours.size(); ++f) EXPECT_EQ(Differences(ours[f], magick[f]), 0) << "frame " << f;

    // Written back by us, the file reads the same in ImageMagick.
    const auto again = dir / ("again_" + file.filename().string());
    // The copy is compared with ImageMagick's reading of the original file, so writing must leave
    // every composed frame as ImageMagick first showed it.
    image.WriteToFile(again);
    int w2 = 0, h2 = 0;
    const std::vector<Bytes> magickAgain = MagickRGBA(again, w2, h2);
    ASSERT_EQ(magickAgain.size(), magick.size());
    for (std::size_t f = 0; f < magick.size(); ++f) EXPECT_EQ(Differences(magickAgain[f], magick[f]), 0) << f;
  }
}
